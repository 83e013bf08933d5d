-- Unit conversion of analysis values.
--
-- Converts DIM_FROM_VALUE from unit DIM_FROM into DIM_TO, the standard unit
-- of DIM_FROM. A conversion exists only when DIMENSTOVDE maps DIM_FROM to
-- DIM_TO; the factor is DIM_TRANSLATION of DIM_FROM in DIMENS (for a row
-- whose DIM_STAND_CODE is DIM_TO); a unit converted into itself needs no
-- factor.
--
-- Results: DIM_OK = 1 and DIM_TRANS = the converted value, or DIM_OK = -1
-- and DIM_TRANS = -1 when the value cannot be converted (unknown pair,
-- missing or unusable factor, missing input, result out of range). Both
-- outputs are always set.

SET TERM ^ ;

CREATE OR ALTER PROCEDURE GET_DIMENS_TRANS_VALUE (
    DIM_FROM       INTEGER,
    DIM_TO         INTEGER,
    DIM_FROM_VALUE DOUBLE PRECISION)
RETURNS (
    DIM_OK    INTEGER,
    DIM_TRANS DOUBLE PRECISION)
AS
DECLARE VARIABLE FACTOR DOUBLE PRECISION;
BEGIN
    DIM_OK = -1;
    DIM_TRANS = -1;

    IF (DIM_FROM IS NULL OR DIM_TO IS NULL OR DIM_FROM_VALUE IS NULL) THEN
        EXIT;

    IF (NOT EXISTS (SELECT 1 FROM DIMENSTOVDE
                     WHERE DIMV_CODE = :DIM_FROM
                       AND DIMV_STAND_CODE = :DIM_TO)) THEN
        EXIT;

    IF (DIM_FROM = DIM_TO) THEN
        FACTOR = 1;
    ELSE
    BEGIN
        -- The factor does not depend on the language; take the lowest
        -- language that carries one.
        FACTOR = NULL;
        SELECT FIRST 1 DIM_TRANSLATION FROM DIMENS
         WHERE DIM_CODE = :DIM_FROM
           AND DIM_STAND_CODE = :DIM_TO
           AND DIM_TRANSLATION IS NOT NULL
         ORDER BY DIM_LANG
          INTO :FACTOR;
        IF (FACTOR IS NULL OR FACTOR <= 0) THEN
            EXIT;
    END

    BEGIN
        DIM_TRANS = DIM_FROM_VALUE * FACTOR;
        DIM_OK = 1;
        WHEN GDSCODE arith_except DO
        BEGIN
            -- The product left the range of a double.
            DIM_OK = -1;
            DIM_TRANS = -1;
        END
    END
END^

SET TERM ; ^
