-- Demo data of the raw-data import: device 3 of the demo institute with two
-- import masks, the units they name, and the code lists of the mask types
-- (field 921) and of the load codes (field 11030).

INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_TITLE, DEV_LEVEL, DEV_VALID, DEV_LANG)
VALUES ('DEMO-PC', 'Particle counter', 'Particle counter with size channels and a counter export', 5, 0, 1);

INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0803_SERNO, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE,
                     ST_0815_MODEL, ST_0816_MODEL_NAME, ST_0820_COLLECTION, ST_0828_TIINTER, ST_0840_VOL,
                     ST_0841_VOL_DIM)
VALUES (1, 3, 'PC-2024-003', 'Particle counter 3', 'DEMO-PC', 'PC-16', 'Demo particle counter', NULL, '1 s',
        NULL, NULL);

-- Units of the masks: particle size in nm; 511 is the count concentration
-- that counter exports (mask code 1) get when their mask names no unit.
INSERT INTO DIMENS (DIM_CODE, DIM_LANG, DIM_DIMGROUP, DIM_DIM, DIM_TEXT, DIM_VALID, DIM_STAND_CODE, DIM_STANDARD, DIM_TRANSLATION)
VALUES (510, 1, 4, 'nm', 'nanometres', 0, 510, 1, 1);
INSERT INTO DIMENS (DIM_CODE, DIM_LANG, DIM_DIMGROUP, DIM_DIM, DIM_TEXT, DIM_VALID, DIM_STAND_CODE, DIM_STANDARD, DIM_TRANSLATION)
VALUES (511, 1, 3, '#/cm3', 'particle count per cubic centimetre', 0, NULL, 0, NULL);

-- Mask types (field 921).
INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID)
VALUES (921, 1, 1, 'Counter export (day of year)', '0', 1, 0);
INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID)
VALUES (921, 2, 1, 'Size channels, date and time columns', '1', 2, 0);

-- Load codes of an import (field 11030).
INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID)
VALUES (11030, 0, 1, 'Not loaded', '1', 1, 0);
INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID)
VALUES (11030, 2, 1, 'Loaded', '0', 2, 0);
INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID)
VALUES (11030, 5, 1, 'Load not finished', '0', 3, 0);

-- Mask 1: a counter export without head. Every line is a day of the year in
-- exponent notation and a count; the caption row is the mask's own. The
-- counter writes -999 where it has no reading.
INSERT INTO BAS_0900 (ST_0904_DID, ST_0901_IID, ST_0920_MASKCODE, ST_0921_MASKTYP, ST_0922_VALID, ST_0925_VERSDATE, ST_0950_MASK_XML)
VALUES (3, 1, 1, 1, 0, DATE '2025-01-01',
'<MASK>
  <CAPTION>
    <CAPFIND>4</CAPFIND>
    <CAPSEARCH>Date&#9;Time&#9;Count</CAPSEARCH>
    <DATETIME_SEP>1</DATETIME_SEP>
    <CAP_SIZEDIM>nm</CAP_SIZEDIM>
    <VALUE_DIM>0</VALUE_DIM>
    <CAPPART>
      <DATE TYP="0">1</DATE>
      <TIME>2</TIME>
      <P_size>0</P_size>
      <VALUESTART>3</VALUESTART>
      <VALUEEND>3</VALUEEND>
    </CAPPART>
  </CAPTION>
  <DATA>
    <DATAART><DATATYP>CPC</DATATYP></DATAART>
    <DATANULL><NULLTYP>-999</NULLTYP></DATANULL>
  </DATA>
</MASK>');

-- Mask 2: a size spectrometer export with a few head lines, a caption row
-- beginning with "Date", date and time in two columns and 16 size channels
-- whose captions give the particle size; "END" closes the data.
INSERT INTO BAS_0900 (ST_0904_DID, ST_0901_IID, ST_0920_MASKCODE, ST_0921_MASKTYP, ST_0922_VALID, ST_0925_VERSDATE, ST_0950_MASK_XML)
VALUES (3, 1, 2, 2, 0, DATE '2025-01-01',
'<MASK>
  <CAPTION>
    <CAPFIND>0</CAPFIND>
    <CAPSEARCH>Date</CAPSEARCH>
    <DATETIME_SEP>1</DATETIME_SEP>
    <CAP_SIZEDIM>nm</CAP_SIZEDIM>
    <VALUE_DIM CAP="1/cm3">1</VALUE_DIM>
    <CAPPART>
      <DATE TYP="0">1</DATE>
      <TIME>2</TIME>
      <P_size>1</P_size>
      <VALUESTART>3</VALUESTART>
      <VALUEEND>18</VALUEEND>
    </CAPPART>
  </CAPTION>
  <DATA>
    <DATAART><DATATYP>SMPS</DATATYP></DATAART>
    <DATAEND><ENDFIND>1</ENDFIND><ENDSEARCH>END</ENDSEARCH></DATAEND>
  </DATA>
</MASK>');
