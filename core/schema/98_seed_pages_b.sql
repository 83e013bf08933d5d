-- Demo seed of the locations, samples, sample points, RMM and workers pages:
-- what their loaders read besides the code lists of 94_seed_entry.sql.
--   TS_2000  texts of the two attachment lists (group 2000: 2010, 2011)
--   TS_3000  collection media (CB_3020), device classes and the demo
--            institute's devices (CB_3004)
--   TS_3100  text of the activity chooser (group 3100: 3105)
--   TS_4000  filter groups and classes (CB_4051, CB_4052, CB_4142, CB_4143)
--            and the risk-management catalogue (CB_RMM_Titel)

-- ===========================================================================
-- Field texts (language 1)
-- ===========================================================================
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (2010, 1, 'Pictures', 'Pictures of the location', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (2011, 1, 'Documents', 'Documents of the location', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (3105, 1, 'Activity', 'Activity the sample point belongs to', 0, NULL);

-- ===========================================================================
-- Samples: collection media, device classes, devices of institute 1
-- ===========================================================================
INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (1, 'Membrane filter', 1);
INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (2, 'Sorbent tube', 1);
INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (3, 'Impinger', 1);

INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_TITLE, DEV_LEVEL, DEV_VALID, DEV_LANG)
VALUES ('D.1.1.1.1', 'Personal pump', 'Personal sampling pump', 5, 0, 1);
INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_TITLE, DEV_LEVEL, DEV_VALID, DEV_LANG)
VALUES ('D.2.1.1.1', 'Particle counter', 'Optical particle counter', 5, 0, 1);

INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0803_SERNO, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE,
                     ST_0815_MODEL, ST_0816_MODEL_NAME, ST_0820_COLLECTION, ST_0828_TIINTER, ST_0840_VOL, ST_0841_VOL_DIM)
VALUES (1, 1, 'SN-1001', 'Pump 1', 'D.1.1.1.1', 'P', 'Pump', 1, NULL, 2.0, NULL);
INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0803_SERNO, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE,
                     ST_0815_MODEL, ST_0816_MODEL_NAME, ST_0820_COLLECTION, ST_0828_TIINTER, ST_0840_VOL, ST_0841_VOL_DIM)
VALUES (1, 2, 'SN-2001', 'Counter 1', 'D.2.1.1.1', 'C', 'Counter', NULL, '00:01:00', NULL, NULL);

-- ===========================================================================
-- RMM: filter groups and classes, catalogue
-- ===========================================================================
INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG)
VALUES ('E10', 'E10', 'EPA', 1, 0, 1);
INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG)
VALUES ('H13', 'H13', 'HEPA', 2, 0, 1);
INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG)
VALUES ('H14', 'H14', 'HEPA', 2, 0, 1);

INSERT INTO RMM_CLASS (RMM_RID, RMM_LANG, RMM_CODE, RMM_CLASS, RMM_SUBCLASS, RMM_SUBSUBCLASS, RMM_LEVEL, RMM_VALID,
                       RMM_TITEL, RMM_DEFINITION, RMM_HELP_LINK, RMM_PICT_ID, RMM_PIC_FILETYP, RMM_SHOW_VENT)
VALUES (1, 1, 'LC.1', 'LC', NULL, NULL, 1, 0, 'Local exhaust ventilation',
        'Extraction of the air close to the source.', NULL, NULL, NULL, 1);
INSERT INTO RMM_CLASS (RMM_RID, RMM_LANG, RMM_CODE, RMM_CLASS, RMM_SUBCLASS, RMM_SUBSUBCLASS, RMM_LEVEL, RMM_VALID,
                       RMM_TITEL, RMM_DEFINITION, RMM_HELP_LINK, RMM_PICT_ID, RMM_PIC_FILETYP, RMM_SHOW_VENT)
VALUES (2, 1, 'LC.2', 'LC', NULL, NULL, 1, 0, 'Enclosure',
        'The source is enclosed.', NULL, NULL, NULL, 0);
