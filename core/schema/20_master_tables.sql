-- Master, reference, user, text, code-list and classification tables.
--
-- The programs read most of these by column name. The exchange program copies
-- ST_0800, BAS_0900, BAS_1100 and BAS_7100 column by column into a file made
-- from the same scripts, and writes its key into a fixed parameter, so the
-- key positions noted below matter.
-- Character set: the database default (UTF8), set when it is created.

-- ---------------------------------------------------------------------------
-- Master data of the institutes
-- ---------------------------------------------------------------------------

-- Sampling devices. Copied whole by the exchange program.
CREATE TABLE ST_0800 (
    ST_0801_IID         INTEGER,
    ST_0802_DID         INTEGER NOT NULL,
    ST_0803_SERNO       VARCHAR(255),
    ST_0804_INTERN_NAME VARCHAR(255),
    ST_0810_DEVICE_CODE VARCHAR(40),
    ST_0815_MODEL       VARCHAR(255),
    ST_0816_MODEL_NAME  VARCHAR(255),
    ST_0820_COLLECTION  INTEGER,
    ST_0828_TIINTER     VARCHAR(255),
    ST_0840_VOL         DOUBLE PRECISION,
    ST_0841_VOL_DIM     INTEGER,
    CONSTRAINT PK_ST_0800 PRIMARY KEY (ST_0802_DID)
);

CREATE INDEX IX_ST_0800_IID ON ST_0800 (ST_0801_IID);

-- Studies.
CREATE TABLE BAS_0550 (
    BAS_0551_STID   INTEGER NOT NULL,
    BAS_0552_INST   INTEGER,
    BAS_0553_CUR    INTEGER,
    BAS_0554_SORT   INTEGER,
    BAS_0555_ABBREV VARCHAR(255),
    CONSTRAINT PK_BAS_0550 PRIMARY KEY (BAS_0551_STID)
);

-- Import masks of the devices.
-- The device id stands first on purpose: the exchange program copies the
-- masks of a device with its one-key copy, which writes the key value into
-- the first column. With the institute first, every copied mask would carry
-- the device id as its institute.
CREATE TABLE BAS_0900 (
    ST_0904_DID      INTEGER NOT NULL,
    ST_0901_IID      INTEGER,
    ST_0920_MASKCODE INTEGER NOT NULL,
    ST_0921_MASKTYP  INTEGER,
    ST_0922_VALID    INTEGER,
    ST_0925_VERSDATE DATE,
    ST_0950_MASK_XML BLOB SUB_TYPE TEXT,
    CONSTRAINT PK_BAS_0900 PRIMARY KEY (ST_0904_DID, ST_0920_MASKCODE)
);

-- Premises master; its columns 1120..1151 are repeated by ST_1000.
CREATE TABLE BAS_1100 (
    BAS_1102_PID             INTEGER NOT NULL,
    BAS_1103_IID             INTEGER,
    BAS_1104_PREMISE         VARCHAR(255),
    BAS_1105_SORTNAME        VARCHAR(255),
    BAS_1106_DEPARTMENT      VARCHAR(255),
    BAS_1107_PLACE           VARCHAR(255),
    BAS_1108_COUNTRY         INTEGER,
    BAS_1120_PREMSIZE        VARCHAR(255),
    BAS_1121_SIZECODE        INTEGER,
    BAS_1122_DEP_SENARIO     VARCHAR(2000),
    BAS_1123_BRANCHCODE      VARCHAR(40),
    BAS_1124_SHIFT_DURATION  DOUBLE PRECISION,
    BAS_1125_NO_SHIFT        INTEGER,
    BAS_1140_USED            INTEGER,
    BAS_1142_ID_SECRET       INTEGER,
    BAS_1150_WORKERS_EXP     VARCHAR(255),
    BAS_1151_WORKERS_EXPCODE INTEGER,
    BAS_1190_REM             VARCHAR(2000),
    CONSTRAINT PK_BAS_1100 PRIMARY KEY (BAS_1102_PID)
);

-- Product master: the columns of ST_7000 numbered 100 higher, plus
-- ST_7108_PUB_REGUL. The product id must stay the third column (the
-- exchange program's Key3 copies write the key into parameter 3).
CREATE TABLE BAS_7100 (
    ST_7104_IIDUSER          INTEGER,
    ST_7105_RUNMAT           INTEGER,
    ST_7107_PRODUCTID        BIGINT NOT NULL,
    ST_7108_PUB_REGUL        INTEGER,
    ST_7110_PURE             INTEGER,
    ST_7111_INGREDIENT       INTEGER,
    ST_7112_PARENT           BIGINT,
    ST_7114_NANO_YN          INTEGER,
    ST_7116_PRODNAME         VARCHAR(255),
    ST_7117_TRADEDNAME       VARCHAR(255),
    ST_7118_PRODVERSION      VARCHAR(255),
    ST_7119_NOTATION         VARCHAR(255),
    ST_7120_PRODUCER         VARCHAR(255),
    ST_7121_CAS              VARCHAR(255),
    ST_7123_OECD             INTEGER,
    ST_7124_KIND_DENS        INTEGER,
    ST_7125_DENSITY          DOUBLE PRECISION,
    ST_7126_DENSITY_UNIT     INTEGER,
    ST_7130_PRODFORM         INTEGER,
    ST_7131_VISCOSITY        INTEGER,
    ST_7132_DUSTINESS_CAT    INTEGER,
    ST_7135_DUST_MEAS_SYSTEM INTEGER,
    ST_7136_DUSTINESS_MEAS   DOUBLE PRECISION,
    ST_7137_DUSTINESS_UNIT   INTEGER,
    ST_7140_MOISTURE_CONT    INTEGER,
    ST_7141_MOLMASS          DOUBLE PRECISION,
    ST_7145_BET              DOUBLE PRECISION,
    ST_7146_BET_UNIT         INTEGER,
    ST_7150_PROD_CODE        INTEGER,
    ST_7160_CONC             DOUBLE PRECISION,
    ST_7161_CONC_UNIT        INTEGER,
    ST_7170_CHILD_YN         INTEGER,
    ST_7171_CHILD_COUNT      INTEGER,
    ST_7172_CHILD_LIST       VARCHAR(2000),
    ST_7180_PARTICLE         DOUBLE PRECISION,
    ST_7182_VSPEZ_AREA       DOUBLE PRECISION,
    ST_7186_COATING_YN       INTEGER,
    ST_7188_DOPING_YN        INTEGER,
    ST_7190_REMARKS          VARCHAR(2000),
    CONSTRAINT PK_BAS_7100 PRIMARY KEY (ST_7107_PRODUCTID)
);

-- A product and its ingredients are read together through the parent id.
CREATE INDEX IX_BAS_7100_PARENT ON BAS_7100 (ST_7112_PARENT);

-- ---------------------------------------------------------------------------
-- Institutes, users and roles
-- ---------------------------------------------------------------------------

CREATE TABLE UM_0500_INSTITUTE (
    UM_0501_IID       INTEGER NOT NULL,
    UM_0502_INSTITUTE VARCHAR(255),
    UM_0506_SHORTCUT  VARCHAR(40),
    UM_0508_COUNTRY   INTEGER,
    CONSTRAINT PK_UM_0500_INSTITUTE PRIMARY KEY (UM_0501_IID)
);

-- UM_0720_USERPASSWORD holds Base64 of MD5(salt bytes + UTF-16LE password),
-- UM_0721_PASSWORDSALT Base64 of the salt bytes.
CREATE TABLE UM_0700_USERS (
    UM_0701_USERID        INTEGER NOT NULL,
    UM_0702_INSTITUTEID   INTEGER,
    UM_0711_USERNAME      VARCHAR(100) NOT NULL,
    UM_0712_UPPERUSERNAME VARCHAR(100),
    UM_0720_USERPASSWORD  VARCHAR(64),
    UM_0721_PASSWORDSALT  VARCHAR(255),
    CONSTRAINT PK_UM_0700_USERS PRIMARY KEY (UM_0701_USERID)
);

-- The start window lists the users of one institute: names that differ only
-- in case would look alike there. Another institute may have a user of the
-- same name (the login takes the chosen row's own id).
CREATE UNIQUE INDEX UX_UM_0700_INSTITUTE_UPPERNAME ON UM_0700_USERS (UM_0702_INSTITUTEID, UM_0712_UPPERUSERNAME);
CREATE INDEX IX_UM_0700_INSTITUTE ON UM_0700_USERS (UM_0702_INSTITUTEID);

CREATE TABLE USERSINROLES (
    USERNAME VARCHAR(100) NOT NULL,
    ROLENAME VARCHAR(100) NOT NULL,
    CONSTRAINT PK_USERSINROLES PRIMARY KEY (USERNAME, ROLENAME)
);

CREATE TABLE ROLES (
    ROLENAME        VARCHAR(100) NOT NULL,
    APPLICATIONNAME VARCHAR(100) NOT NULL,
    CONSTRAINT PK_ROLES PRIMARY KEY (ROLENAME, APPLICATIONNAME)
);

-- Database information: exactly one row; ZRI_INSTITUTE names the local
-- institute (a UM_0501_IID).
CREATE TABLE ZRINFO (
    ZRI_INSTITUTE           INTEGER,
    ZRI_VERSION             VARCHAR(255),
    ZRI_STAMM_DAT           DATE,
    ZRI_PROG_DAT            DATE,
    ZRI_VERSION_STRUCT      VARCHAR(255),
    ZRI_VERSION_STRUCT_DATE DATE,
    ZRI_REM                 VARCHAR(2000)
);

-- ---------------------------------------------------------------------------
-- Texts and field definitions
-- ---------------------------------------------------------------------------

-- Captions, hints and messages by text number (control Tag) and language.
CREATE TABLE N_FELDNAMEN (
    FN_FELD       INTEGER NOT NULL,
    FN_LANGUAGE   INTEGER NOT NULL,
    FN_IDENTIFIER VARCHAR(2000),
    FN_HELPTEXT   VARCHAR(2000),
    FN_GRADE      INTEGER,
    FN_HELP_LINK  VARCHAR(1000),
    CONSTRAINT PK_N_FELDNAMEN PRIMARY KEY (FN_FELD, FN_LANGUAGE)
);

-- Field definitions; FE_DB_FIELDNAME "1" marks a field without a column.
CREATE TABLE N_FELD (
    FE_FELD         INTEGER NOT NULL,
    FE_FELDGRUPPE   INTEGER,
    FE_DB_FIELDNAME VARCHAR(63),
    FE_CONPULSORY   INTEGER,
    FE_GUELT        INTEGER,
    CONSTRAINT PK_N_FELD PRIMARY KEY (FE_FELD)
);

CREATE TABLE N_PICTURES (
    NP_RID  INTEGER NOT NULL,
    NP_BLOB BLOB SUB_TYPE BINARY,
    CONSTRAINT PK_N_PICTURES PRIMARY KEY (NP_RID)
);

-- ---------------------------------------------------------------------------
-- Code lists
-- ---------------------------------------------------------------------------

-- One row per field number, code and language; field 100 lists the languages.
CREATE TABLE BASICDATATABLE (
    BD_FIELD_NO    INTEGER NOT NULL,
    BD_CODE_NR     INTEGER NOT NULL,
    BD_LANG        INTEGER NOT NULL,
    BD_DESCRIPTION VARCHAR(500),
    BD_DEFAULT     VARCHAR(10),
    BD_SORT        INTEGER,
    BD_VALID       INTEGER,
    BD_HELPLINK    VARCHAR(1000),
    BD_UPACT       VARCHAR(255),
    BD_CHANGE_DATE DATE,
    CONSTRAINT PK_BASICDATATABLE PRIMARY KEY (BD_FIELD_NO, BD_CODE_NR, BD_LANG)
);

CREATE TABLE SAMPLE_CARRIER (
    CAR_CODE  INTEGER NOT NULL,
    CAR_SHORT VARCHAR(255),
    CAR_VALID INTEGER,
    CAR_LANG  INTEGER NOT NULL,
    CONSTRAINT PK_SAMPLE_CARRIER PRIMARY KEY (CAR_CODE, CAR_LANG)
);

CREATE TABLE SAMPLE_STRAT (
    RAT_CODE  INTEGER NOT NULL,
    RAT_SHORT VARCHAR(255),
    RAT_VALID INTEGER,
    RAT_LANG  INTEGER NOT NULL,
    CONSTRAINT PK_SAMPLE_STRAT PRIMARY KEY (RAT_CODE, RAT_LANG)
);

CREATE TABLE COLLECTION_MEDIA (
    CM_CODE        INTEGER NOT NULL,
    CM_SHORT_TITLE VARCHAR(255),
    CM_LANG        INTEGER NOT NULL,
    CONSTRAINT PK_COLLECTION_MEDIA PRIMARY KEY (CM_CODE, CM_LANG)
);

-- Device classes; the picking list offers level 5.
CREATE TABLE DEVICES_CLASS (
    DEV_CODE        VARCHAR(40) NOT NULL,
    DEV_SHORT_TITEL VARCHAR(255),
    DEV_TITLE       VARCHAR(500),
    DEV_LEVEL       INTEGER,
    DEV_VALID       INTEGER,
    DEV_LANG        INTEGER NOT NULL,
    CONSTRAINT PK_DEVICES_CLASS PRIMARY KEY (DEV_CODE, DEV_LANG)
);

CREATE TABLE FILTER_CLASS (
    FIL_CLASS   VARCHAR(255),
    FIL_CODE_NR VARCHAR(40) NOT NULL,
    FIL_GROUP   VARCHAR(255),
    FIL_TYP     INTEGER,
    FIL_VALID   INTEGER,
    FIL_LANG    INTEGER NOT NULL,
    CONSTRAINT PK_FILTER_CLASS PRIMARY KEY (FIL_CODE_NR, FIL_LANG)
);

CREATE TABLE COUNTRY (
    C_NAME   VARCHAR(255),
    C_NUMBER INTEGER NOT NULL,
    C_LANG   INTEGER NOT NULL,
    CONSTRAINT PK_COUNTRY PRIMARY KEY (C_NUMBER, C_LANG)
);

-- ---------------------------------------------------------------------------
-- Units
-- ---------------------------------------------------------------------------

-- Units per code and language. DIM_TRANSLATION is the factor that turns a
-- value in this unit into its standard unit DIM_STAND_CODE
-- (value in DIM_STAND_CODE = value * DIM_TRANSLATION).
CREATE TABLE DIMENS (
    DIM_CODE        INTEGER NOT NULL,
    DIM_LANG        INTEGER NOT NULL,
    DIM_DIMGROUP    INTEGER,
    DIM_DIM         VARCHAR(100),
    DIM_TEXT        VARCHAR(500),
    DIM_VALID       INTEGER,
    DIM_STAND_CODE  INTEGER,
    DIM_STANDARD    INTEGER,
    DIM_TRANSLATION DOUBLE PRECISION,
    CONSTRAINT PK_DIMENS PRIMARY KEY (DIM_CODE, DIM_LANG)
);

-- The raw-data import looks units up by their text.
CREATE INDEX IX_DIMENS_DIM ON DIMENS (DIM_DIM);

-- Standard unit of a unit: one row per convertible unit.
CREATE TABLE DIMENSTOVDE (
    DIMV_CODE       INTEGER NOT NULL,
    DIMV_STAND_CODE INTEGER NOT NULL,
    CONSTRAINT PK_DIMENSTOVDE PRIMARY KEY (DIMV_CODE)
);

-- Units allowed for a field (behind VIEWFIELDDIMENS).
CREATE TABLE FIELDDIMENS (
    FDIM_FIELD   INTEGER NOT NULL,
    FDIM_CODE    INTEGER NOT NULL,
    FDIM_DEFAULT VARCHAR(10),
    CONSTRAINT PK_FIELDDIMENS PRIMARY KEY (FDIM_FIELD, FDIM_CODE)
);

-- Units allowed for a field and a value description (behind VIEWVDEDIMENS).
CREATE TABLE VDEDIMENS (
    VDED_FIELD   INTEGER NOT NULL,
    VDED_VDE     INTEGER NOT NULL,
    VDED_CODE    INTEGER NOT NULL,
    VDED_DEFAULT VARCHAR(10),
    CONSTRAINT PK_VDEDIMENS PRIMARY KEY (VDED_FIELD, VDED_VDE, VDED_CODE)
);

-- ---------------------------------------------------------------------------
-- Classification tables (read only; valid rows have 0 in their VALID column)
-- ---------------------------------------------------------------------------

-- Economic activities; a row may stop at any of the four levels, so there is
-- no key.
CREATE TABLE NACE2 (
    NAC_CODESEC   VARCHAR(40),
    NAC_CODEDIV   VARCHAR(40),
    NAC_CODEGROUP VARCHAR(40),
    NAC_CODECLASS VARCHAR(40),
    NAC_TITEL     VARCHAR(500),
    NAC_VALID     INTEGER,
    NAC_LANG      INTEGER
);

CREATE INDEX IX_NACE2_CLASS ON NACE2 (NAC_CODECLASS);

-- Occupations; same shape as NACE2, with long explanatory texts.
CREATE TABLE ISCO_08 (
    IS_CODESEC       VARCHAR(40),
    IS_CODEDIV       VARCHAR(40),
    IS_CODEGROUP     VARCHAR(40),
    IS_CODE          VARCHAR(40),
    IS_TITEL         VARCHAR(500),
    IS_DEFINITION    VARCHAR(3000),
    IS_INCLUDE_TASKS VARCHAR(3000),
    IS_INCLUDE_OCCU  VARCHAR(3000),
    IS_EXCLUDE_OCCU  VARCHAR(3000),
    IS_NOTES         VARCHAR(3000),
    IS_VALID         INTEGER,
    IS_LANG          INTEGER
);

CREATE INDEX IX_ISCO_08_CODE ON ISCO_08 (IS_CODE);

-- Activity classes. ACT_SHOW_FIELD lists field numbers separated by ";".
CREATE TABLE ACTIVITY_CLASS (
    ACT_CODE             VARCHAR(40) NOT NULL,
    ACT_SOURCE_DOMAIN    VARCHAR(255),
    ACT_CLASS            VARCHAR(255),
    ACT_SUBCLASS         VARCHAR(255),
    ACT_TITEL            VARCHAR(500),
    ACT_DEFINITION       VARCHAR(4000),
    ACT_EXAMPLES         VARCHAR(4000),
    ACT_SHOW_FIELD       VARCHAR(255),
    ACT_PRODUCT_TYP_CODE INTEGER,
    ACT_PRODUCT_TYP_STR  VARCHAR(255),
    ACT_VALID            INTEGER,
    ACT_LANG             INTEGER NOT NULL,
    CONSTRAINT PK_ACTIVITY_CLASS PRIMARY KEY (ACT_CODE, ACT_LANG)
);

-- Collection classes: a tree of up to six levels; only rows with
-- CL_SHOW_FIELD 1 are shown.
CREATE TABLE COLLECTION_CLASS (
    CL_CODE       VARCHAR(40) NOT NULL,
    CL_SORT       INTEGER,
    CL_LEVEL      INTEGER,
    CL_HEADER     INTEGER,
    CL_CLASS_LEV1 VARCHAR(255),
    CL_CLASS_LEV2 VARCHAR(255),
    CL_CLASS_LEV3 VARCHAR(255),
    CL_CLASS_LEV4 VARCHAR(255),
    CL_CLASS_LEV5 VARCHAR(255),
    CL_CLASS_LEV6 VARCHAR(255),
    CL_TITLE      VARCHAR(500),
    CL_LONG_TITLE VARCHAR(1000),
    CL_HELP_INFO  VARCHAR(4000),
    CL_SHOW_FIELD INTEGER,
    CL_VALID      INTEGER,
    CL_LANG       INTEGER NOT NULL,
    CONSTRAINT PK_COLLECTION_CLASS PRIMARY KEY (CL_CODE, CL_LANG)
);

-- Analytical methods; AC_RID is the row key, AC_CODE the stored code.
CREATE TABLE ANALYTICAL_CLASS (
    AC_RID          VARCHAR(40) NOT NULL,
    AC_CODE         INTEGER,
    AC_LEVEL        INTEGER,
    AC_SORT         INTEGER,
    AC_HEADER       INTEGER,
    AC_LEV1_GROUP   VARCHAR(255),
    AC_LEV2_TECH    VARCHAR(255),
    AC_LEV3_METH    VARCHAR(255),
    AC_LEV4_VERSION VARCHAR(255),
    AC_SHORT        VARCHAR(255),
    AC_TITEL        VARCHAR(500),
    AC_TITEL_LONG   VARCHAR(1000),
    AC_SOP_LINK     VARCHAR(1000),
    AC_VALID        INTEGER,
    AC_LANG         INTEGER NOT NULL,
    CONSTRAINT PK_ANALYTICAL_CLASS PRIMARY KEY (AC_RID, AC_LANG)
);

CREATE INDEX IX_ANALYTICAL_CLASS_CODE ON ANALYTICAL_CLASS (AC_CODE);

-- Value descriptions (chemical classes); VDE_COLOR is a colour value.
CREATE TABLE VDE_CLASS (
    VDE_RID           VARCHAR(40) NOT NULL,
    VDE_CODE          INTEGER,
    VDE_LEVEL         INTEGER,
    VDE_SORT          INTEGER,
    VDE_COLOR         INTEGER,
    VDE_HEADER        INTEGER,
    VDE_LEV1_GROUP    VARCHAR(255),
    VDE_LEV2_SUBGROUP VARCHAR(255),
    VDE_LEV3_DESCRIPT VARCHAR(255),
    VDE_SHORT         VARCHAR(255),
    VDE_TITEL         VARCHAR(500),
    VDE_TITEL_LONG    VARCHAR(1000),
    VDE_VALID         INTEGER,
    VDE_LANG          INTEGER NOT NULL,
    CONSTRAINT PK_VDE_CLASS PRIMARY KEY (VDE_RID, VDE_LANG)
);

CREATE INDEX IX_VDE_CLASS_CODE ON VDE_CLASS (VDE_CODE);

-- Risk-management catalogue: one row per code and language.
CREATE TABLE RMM_CLASS (
    RMM_RID          INTEGER,
    RMM_LANG         INTEGER NOT NULL,
    RMM_CODE         VARCHAR(40) NOT NULL,
    RMM_CLASS        VARCHAR(255),
    RMM_SUBCLASS     VARCHAR(255),
    RMM_SUBSUBCLASS  VARCHAR(255),
    RMM_LEVEL        INTEGER,
    RMM_VALID        INTEGER,
    RMM_TITEL        VARCHAR(500),
    RMM_DEFINITION   VARCHAR(4000),
    RMM_HELP_LINK    VARCHAR(1000),
    RMM_PICT_ID      INTEGER,
    RMM_PIC_FILETYP  VARCHAR(40),
    RMM_SHOW_VENT    INTEGER,
    CONSTRAINT PK_RMM_CLASS PRIMARY KEY (RMM_CODE, RMM_LANG)
);

-- ---------------------------------------------------------------------------
-- Stored favourite queries of the lookup control (no rows needed)
-- ---------------------------------------------------------------------------

CREATE TABLE FAVORITEN (
    FAV_SQL                   VARCHAR(4000),
    FAV_TABNAME               VARCHAR(63),
    FAV_ZUS_EIN_SCHL          VARCHAR(255),
    FAV_ZUS_EIN_SVZ_SCHL_FELD VARCHAR(255)
);

CREATE TABLE FAVORITENLAERM (
    FAV_SQL                   VARCHAR(4000),
    FAV_TABNAME               VARCHAR(63),
    FAV_ZUS_EIN_SCHL          VARCHAR(255),
    FAV_ZUS_EIN_SVZ_SCHL_FELD VARCHAR(255)
);
