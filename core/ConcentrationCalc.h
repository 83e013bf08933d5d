#pragma once
// The concentration of an analysis value from its laboratory value: the
// laboratory value in its standard unit over the sampled volume (flow times
// sampling time), and the flow and time a sample offers to that calculation.
//
// Numbers are read as TTem reads them: ".", "," or the display separator,
// exponent allowed. Texts shown use the display separator.
#include <QString>
#include <functional>

class IBasicDataTable;

class TConcentrationCalc {
public:
    enum class Outcome {
        Value,          // a concentration
        NoValue,        // no laboratory value, unit or conversion: nothing to show
        BadFlowOrTime,  // flow or time no number or not above zero: message 68
    };
    struct Result {
        Outcome outcome = Outcome::NoValue;
        QString value;      // TTem::numberText of the concentration
        int unit = -1;      // 511 after laboratory unit 500, else 452
        double seconds = 0; // the sampling time rounded to whole seconds
    };
    // The laboratory value in its unit's standard unit, -1 when it has none.
    using Standard = std::function<double(int unit, double value)>;

    // labUnit -1 (or 0): no unit chosen. flow and hours are the texts of the
    // calculation labels. Without `standard`, TTem::getStandard.
    static Result calculate(const QString& labValue, int labUnit, const QString& flow, const QString& hours,
                            const Standard& standard = {});

    // A number as TTem reads it; false for an empty text or no number.
    static bool readNumber(const QString& text, double& value);
    // hours * 3600 rounded to the nearest integer, halves to even.
    static double secondsOf(double hours);
    // The plain decimal text of a number (up to 15 significant digits).
    static QString floatText(double value);

    // The flow, its unit and the sampling time in hours shown beside the
    // laboratory value. Flow unit 140 is shown converted into unit 162. No
    // flow: all three empty; a flow without time: time "0".
    struct FlowLabels {
        QString flow;
        QString unit;
        QString hours;
    };
    static FlowLabels flowLabels(const QString& flow, int flowUnit, const QString& samplingTime,
                                 IBasicDataTable& table, int language);
    // "hh:mm:ss" (or "hh:mm", a date in front ignored) in hours; false when
    // the text is no time.
    static bool hoursOf(const QString& time, double& hours);
};
