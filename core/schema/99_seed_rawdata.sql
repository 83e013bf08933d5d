-- Demo seed of the raw-data tab and the attachment lists (language 1, our own
-- English): the messages of the raw-data panels (group 90000) and the names
-- of the series' two attachment lists (group 2500).

INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (2506, 1, 'Files', 'Files of the measurement series', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (2507, 1, 'Pictures', 'Pictures of the measurement series', 0, NULL);

INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90040, 1, 'The measurement series has no sample yet. Enter the samples first.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90043, 1, 'Attach the raw data file of the sample first.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90045, 1, 'Choose an import mask of the device first.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90066, 1, 'The sample already has a raw data file. Replace it?', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90067, 1, 'Delete the raw data file of this sample?', NULL, 0, NULL);

-- Group 80000: the first button of the question whether a new raw data file replaces the present one.
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80921, 1, 'Replace', NULL, 0, NULL);
