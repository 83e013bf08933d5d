-- Demo data of the samples pages: devices 1 and 2 of the demo institute with
-- their device classes and collection media (no import masks), and the
-- column titles of the device pick list (texts 78 and 79 of the samples
-- page's texts).

INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_TITLE, DEV_LEVEL, DEV_VALID, DEV_LANG)
VALUES ('DEMO-PUMP', 'Sampling pump', 'Personal sampling pump with a filter cassette', 5, 0, 1);
INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_TITLE, DEV_LEVEL, DEV_VALID, DEV_LANG)
VALUES ('DEMO-IMP', 'Cascade impactor', 'Cascade impactor with size-selective stages', 5, 0, 1);

INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (1, 'Membrane filter', 1);
INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (2, 'Impaction plates', 1);

INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0803_SERNO, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE,
                     ST_0815_MODEL, ST_0816_MODEL_NAME, ST_0820_COLLECTION, ST_0828_TIINTER, ST_0840_VOL,
                     ST_0841_VOL_DIM)
VALUES (1, 1, 'SP-2024-001', 'Pump 1', 'DEMO-PUMP', 'SP-2', 'Demo sampling pump', 1, NULL, 2, 141);
INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0803_SERNO, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE,
                     ST_0815_MODEL, ST_0816_MODEL_NAME, ST_0820_COLLECTION, ST_0828_TIINTER, ST_0840_VOL,
                     ST_0841_VOL_DIM)
VALUES (1, 2, 'CI-2023-007', 'Impactor 2', 'DEMO-IMP', 'CI-8', 'Demo cascade impactor', 2, '00:05:00', 30, 141);

INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (3078, 1, 'Internal name', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (3079, 1, 'Device class', NULL, 0, NULL);
