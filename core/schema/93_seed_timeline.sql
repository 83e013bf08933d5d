-- Timeline: the caption above the list of series (group 80000); the headers
-- of that list are the measurement tab's field texts (fields 1, 4, 5, 91).
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80063, 1, 'List of measurement series', 'Double-click a series to show it', 0, NULL);
