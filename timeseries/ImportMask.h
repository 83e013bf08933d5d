#pragma once
// An import mask: the XML text that tells the raw-file import where a
// device's caption row lies, which columns hold the series id, date, time and
// readings, which units apply and where the data end.
//
// Elements are children by name (the root's own name is not checked); a
// missing element reads as an empty text, a missing attribute as empty.
// Texts are kept as the mask writes them, those the import reads trimmed
// already trimmed; the number readers below say which form counts.
//
//   CAPTION/CAPFIND             how the caption row is found (0, 1, 3, 4)
//   CAPTION/CAPSEARCH           search text (0) or the caption row itself (4)
//   DATA/CAPTION/CAPROW         0-based caption line (1)
//   CAPTION/DATETIME_SEP [SEP]  "1" date and time columns, "2" one column split at SEP
//   CAPTION/CAP_SIZEDIM         particle-size unit (DIMENS text, language 1)
//   CAPTION/VALUE_DIM [CAP]     "1": the value unit is CAP
//   CAPTION/CAPPART/RID, DATE [TYP], TIME, P_size, VALUESTART, VALUEEND
//   DATA/DATAART/DATATYP        "CPC": condensation-particle-counter lines
//   DATA/DATANULL/NULLTYP       null marker of CPC lines
//   DATA/DATAEND/ENDFIND, ENDSEARCH   end marker (ENDFIND 1)
#include <QString>
#include <optional>

class TImportMask {
public:
    // Parses the mask; a text that is not well-formed XML raises
    // EmyMASKfehler naming the place of the fault.
    static TImportMask read(const QString& xml);

    QString capFind;          // as written
    QString capSearch;
    QString capRow;           // as written
    QString dateTimeSep;      // trimmed
    QString dateTimeSepSep;   // attribute SEP, as written
    QString capSizeDim;
    QString valueDim;
    QString valueDimCap;
    QString rid;              // trimmed
    QString date;             // trimmed
    QString time;             // trimmed
    QString pSize;            // trimmed
    QString valueStart;       // trimmed
    QString valueEnd;         // as written
    int dateOrder = 0;        // 0 DD.MM.YYYY, 1 MM.DD.YYYY
    int dataArt = 0;          // 81 for CPC lines
    QString nullTyp;          // empty: none
    bool endFind = false;
    QString endSearch;

    // A whole number of the text as it stands (no blanks); nullopt otherwise.
    static std::optional<int> wholeNumber(const QString& text);
    // A column number (1-based) of a trimmed element; nullopt when empty or
    // not a number.
    static std::optional<int> column(const QString& trimmedText) { return wholeNumber(trimmedText); }

    // Readings carry particle sizes from the captions.
    bool sizesFromCaptions() const { return !pSize.isEmpty() && pSize != QLatin1String("0"); }

    // The date order of a mask text: the digit after the first "<DATE TYP="
    // and the one character (the quote) that follows it; 0 when there is none.
    static int dateOrderOf(const QString& xml);
};
