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

-- Messages of the raw-file import: the caption row, the delimiter and where
-- to choose another, and that the readings stored before stay.
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90171, 1, 'The file does not have the form the import mask expects. %1 Its first data line, line %2, begins with "%3", which is not a date, a time or a number. The columns were split at the delimiter %4: %5 column(s) in the caption row, %6 in line %2. If the file uses another delimiter, choose it with the button "%7" of the sample''s panel and import again. Nothing was loaded; the readings stored before stay.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90172, 1, 'Line %1 was taken as the caption row: "%2".', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90173, 1, 'The caption row is the import mask''s own, "%1"; the data start at line 1.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90174, 1, 'Line %1 is not a line of the counter export that the import mask reads: it holds "%2", where such a line begins with the day of the year in exponent notation (like 1.234567E+02). %3 The columns are split at the delimiter %4. Choose another import mask, or another delimiter with the button "%5" of the sample''s panel, and import again. Nothing was loaded; the readings stored before stay.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90175, 1, 'The raw file cannot be imported: %1 Nothing was loaded; the readings stored before stay.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90176, 1, 'The import mask of the sample cannot be used: %1 Nothing was loaded; the readings stored before stay.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90177, 1, 'The file holds no caption row where the import mask looks for it (%1), so it cannot be loaded with this mask. Choose another import mask of the device and import again. Nothing was loaded; the readings stored before stay.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90178, 1, 'line %1', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90179, 1, 'the line after the first empty line', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90180, 1, 'caption rule %1', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90181, 1, 'The data end at line %1, which holds no values; %2 line(s) with text after it (lines %3 to %4) were not read.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90182, 1, 'Nothing was loaded; the readings stored before stay.', NULL, 0, NULL);
