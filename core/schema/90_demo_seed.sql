-- Demo data for a fresh database: the local institute, the roles behind the
-- start buttons, the language list, a few units with their conversion, and
-- the texts of the start window and the message box.
--
-- No users and no passwords here: kelpo-admin adds users with their salted
-- check value and assigns them to the roles below.

-- ---------------------------------------------------------------------------
-- Institute of this database
-- ---------------------------------------------------------------------------

INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE, UM_0506_SHORTCUT, UM_0508_COUNTRY)
VALUES (1, 'Demo Institute for Occupational Safety', 'DIOS', 0);

INSERT INTO ZRINFO (ZRI_INSTITUTE, ZRI_VERSION, ZRI_STAMM_DAT, ZRI_PROG_DAT,
                    ZRI_VERSION_STRUCT, ZRI_VERSION_STRUCT_DATE, ZRI_REM)
VALUES (1, '1.0', DATE '2025-01-01', NULL, '1.0', DATE '2025-01-01', 'Demo database');

-- ---------------------------------------------------------------------------
-- Roles: each row grants one application name (the start-button gates)
-- ---------------------------------------------------------------------------

INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Administrator', 'Measurement');
INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Administrator', 'Protocol');
INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Administrator', 'Data Update');
INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Administrator', 'Data Exchange');
INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Administrator', 'Data Transfer');
INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Administrator', 'Data Export');

INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Measuring', 'Measurement');
INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Measuring', 'Protocol');

INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Data Management', 'Data Update');
INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Data Management', 'Data Exchange');
INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Data Management', 'Data Transfer');

INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Export', 'Data Export');

-- ---------------------------------------------------------------------------
-- Languages (code list of field 100). The description is the lower-case
-- English language name, which the timeline matches against the system's.
-- ---------------------------------------------------------------------------

INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID)
VALUES (100, 1, 1, 'english', '1', 1, 0);

-- ---------------------------------------------------------------------------
-- Units. 140 and 141 are flows converted into 162; 300/301 are mass
-- concentrations with 300 as standard; 400 has no standard unit and cannot
-- be converted.
-- ---------------------------------------------------------------------------

INSERT INTO DIMENS (DIM_CODE, DIM_LANG, DIM_DIMGROUP, DIM_DIM, DIM_TEXT, DIM_VALID, DIM_STAND_CODE, DIM_STANDARD, DIM_TRANSLATION)
VALUES (140, 1, 1, 'ml/min', 'millilitres per minute', 0, 162, 0, 0.06);
INSERT INTO DIMENS (DIM_CODE, DIM_LANG, DIM_DIMGROUP, DIM_DIM, DIM_TEXT, DIM_VALID, DIM_STAND_CODE, DIM_STANDARD, DIM_TRANSLATION)
VALUES (141, 1, 1, 'l/min', 'litres per minute', 0, 162, 0, 60);
INSERT INTO DIMENS (DIM_CODE, DIM_LANG, DIM_DIMGROUP, DIM_DIM, DIM_TEXT, DIM_VALID, DIM_STAND_CODE, DIM_STANDARD, DIM_TRANSLATION)
VALUES (162, 1, 1, 'l/h', 'litres per hour', 0, 162, 1, 1);
INSERT INTO DIMENS (DIM_CODE, DIM_LANG, DIM_DIMGROUP, DIM_DIM, DIM_TEXT, DIM_VALID, DIM_STAND_CODE, DIM_STANDARD, DIM_TRANSLATION)
VALUES (300, 1, 2, 'mg/m3', 'milligrams per cubic metre', 0, 300, 1, 1);
INSERT INTO DIMENS (DIM_CODE, DIM_LANG, DIM_DIMGROUP, DIM_DIM, DIM_TEXT, DIM_VALID, DIM_STAND_CODE, DIM_STANDARD, DIM_TRANSLATION)
VALUES (301, 1, 2, 'ug/m3', 'micrograms per cubic metre', 0, 300, 0, 0.001);
INSERT INTO DIMENS (DIM_CODE, DIM_LANG, DIM_DIMGROUP, DIM_DIM, DIM_TEXT, DIM_VALID, DIM_STAND_CODE, DIM_STANDARD, DIM_TRANSLATION)
VALUES (400, 1, 3, '1/cm3', 'particles per cubic centimetre', 0, NULL, 0, NULL);

INSERT INTO DIMENSTOVDE (DIMV_CODE, DIMV_STAND_CODE) VALUES (140, 162);
INSERT INTO DIMENSTOVDE (DIMV_CODE, DIMV_STAND_CODE) VALUES (141, 162);
INSERT INTO DIMENSTOVDE (DIMV_CODE, DIMV_STAND_CODE) VALUES (162, 162);
INSERT INTO DIMENSTOVDE (DIMV_CODE, DIMV_STAND_CODE) VALUES (300, 300);
INSERT INTO DIMENSTOVDE (DIMV_CODE, DIMV_STAND_CODE) VALUES (301, 300);

-- Volume flow of a sample (field 3041): ml/min is the default.
INSERT INTO FIELDDIMENS (FDIM_FIELD, FDIM_CODE, FDIM_DEFAULT) VALUES (3041, 140, '1');
INSERT INTO FIELDDIMENS (FDIM_FIELD, FDIM_CODE, FDIM_DEFAULT) VALUES (3041, 141, '0');
INSERT INTO FIELDDIMENS (FDIM_FIELD, FDIM_CODE, FDIM_DEFAULT) VALUES (3041, 162, '0');

-- Unit of an analysis value (field 9036) for value description 1.
INSERT INTO VDEDIMENS (VDED_FIELD, VDED_VDE, VDED_CODE, VDED_DEFAULT) VALUES (9036, 1, 300, '1');
INSERT INTO VDEDIMENS (VDED_FIELD, VDED_VDE, VDED_CODE, VDED_DEFAULT) VALUES (9036, 1, 301, '0');
INSERT INTO VDEDIMENS (VDED_FIELD, VDED_VDE, VDED_CODE, VDED_DEFAULT) VALUES (9036, 1, 400, '0');

-- ---------------------------------------------------------------------------
-- Texts, language 1. The design captions of the controls stay in the
-- widgets; these are the captions, hints and messages loaded at run time.
-- ---------------------------------------------------------------------------

-- Group 700: login panel of the start window.
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (711, 1, 'Authorised user', 'Choose your user name', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (720, 1, 'Password', 'Type your password', 0, NULL);

-- Group 80000: menu, buttons and version panel of the start window.
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80001, 1, '&Program', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80002, 1, '&New measurement', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80004, 1, 'E&xit', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80005, 1, 'Extra', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80007, 1, 'Help', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80008, 1, 'Language', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80014, 1, 'Log in', 'Log in with the chosen user and password', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80038, 1, 'Settings', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80060, 1, 'Version', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80061, 1, 'Program update', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80062, 1, 'Master data update', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80093, 1, 'Measurement', 'Enter and edit measurement series', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80094, 1, 'Data Exchange', 'Exchange measurement series with an exchange file', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80095, 1, 'Data Update', 'Update the master data', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80096, 1, 'Protocol', 'Open the measurement protocol', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80107, 1, 'Timeline', 'Show a measurement series on the timeline', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80108, 1, 'Welcome', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80109, 1, 'User Update', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80110, 1, 'Data transfer is running ...', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80115, 1, 'Field number', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80119, 1, 'Export', 'Export measurement data', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80120, 1, 'Transfer to Server', 'Transfer the measurement data to the server', 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (80908, 1, 'Close', 'Close', 0, NULL);

-- Group 90000: the message box's four captions and the login messages.
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90001, 1, 'Information', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90002, 1, 'Error', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90003, 1, 'Warning', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90004, 1, 'Question', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90005, 1, 'You are logged in.', NULL, 0, NULL);
INSERT INTO N_FELDNAMEN (FN_FELD, FN_LANGUAGE, FN_IDENTIFIER, FN_HELPTEXT, FN_GRADE, FN_HELP_LINK)
VALUES (90006, 1, 'The password is wrong or no user is chosen.', NULL, 0, NULL);
