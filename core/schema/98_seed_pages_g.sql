-- Demo seed of the materials and used-materials pages: the messages of their
-- commands and one catalogue product with two ingredients for the product
-- look-up. The code lists and units of both pages are in 94_seed_entry.sql.

-- ===========================================================================
-- Messages (group 90000, language 1)
-- ===========================================================================
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90031, 1, 'This product is already used in this activity.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90033, 1, 'Delete the used product no. ', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90034, 1, 'Please choose a product and an activity first.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90038, 1, 'Please enter the product name first.', NULL, 0, NULL);

-- ===========================================================================
-- Product catalogue: one public product of user 1 (running numbers 2 to 4)
-- ===========================================================================
INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7108_PUB_REGUL, ST_7110_PURE,
                      ST_7111_INGREDIENT, ST_7112_PARENT, ST_7114_NANO_YN, ST_7116_PRODNAME, ST_7117_TRADEDNAME,
                      ST_7118_PRODVERSION, ST_7123_OECD, ST_7130_PRODFORM, ST_7132_DUSTINESS_CAT, ST_7150_PROD_CODE,
                      ST_7171_CHILD_COUNT)
VALUES (1, 2, 1000002, 0, 1, 0, NULL, 0, 'Demo coating powder', 'Coatex P', '2.0', 2, 2, 2, 0, 2);
INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7108_PUB_REGUL, ST_7110_PURE,
                      ST_7111_INGREDIENT, ST_7112_PARENT, ST_7114_NANO_YN, ST_7116_PRODNAME, ST_7121_CAS,
                      ST_7123_OECD, ST_7150_PROD_CODE, ST_7160_CONC, ST_7161_CONC_UNIT)
VALUES (1, 3, 1000003, 0, 0, 1, 1000002, 0, 'Titanium dioxide', '13463-67-7', 2, 0, 30, 730);
INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7108_PUB_REGUL, ST_7110_PURE,
                      ST_7111_INGREDIENT, ST_7112_PARENT, ST_7114_NANO_YN, ST_7116_PRODNAME, ST_7121_CAS,
                      ST_7150_PROD_CODE, ST_7160_CONC, ST_7161_CONC_UNIT)
VALUES (1, 4, 1000004, 0, 0, 1, 1000002, 1, 'Calcium carbonate', '471-34-1', 0, 70, 730);
