-- Demo seed of the texts the activities, used-materials, analysis and raw-data
-- pages need beyond 94_seed_entry.sql (language 1, our own English):
--   TS_5300 used materials       group 5300: 5333 (number of ingredients)
--   TS_9000 analysis values      group 9000: 9090 (the sample's files)
--   TS_11000 raw data            group 11000: 11003 to 11030 (column captions)
--   TS_11000 raw data            80000 entry 80072 (import mask)

INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (5333, 1, 'Ingredients', 'Number of ingredients of the product', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (9090, 1, 'Files', 'Files and pictures of the sample', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (11003, 1, 'Sample / Point', 'The sample and its sampling point', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (11004, 1, 'Used device', 'The device of the sample', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (11005, 1, 'Raw data file', 'The raw data file of the device', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (11020, 1, 'Mask for import data file', 'The import mask of the raw data file', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (11030, 1, 'Data import', 'State of the import of the raw data', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80072, 1, 'Mask', 'Import mask', 0, NULL);
