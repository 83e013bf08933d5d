-- Demo seed of the locations and sample-points pages: the label texts that
-- 94_seed_entry.sql does not hold.
--   TS_2000  texts of the two attachment lists (group 2000: 2010, 2011)
--   TS_3100  text of the activity chooser (group 3100: 3105)

-- ===========================================================================
-- Field texts (language 1)
-- ===========================================================================
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (2010, 1, 'Pictures', 'Pictures of the location', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (2011, 1, 'Documents', 'Documents of the location', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (3105, 1, 'Activity', 'Activity the sample point belongs to', 0, NULL);
