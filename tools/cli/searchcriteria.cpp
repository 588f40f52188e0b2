/*
 * Turns the option values of the agent and station searches into criteria. Each comparison option
 * is split into an operator and a number, read in the C locale, and refused if it is not finite or
 * is beyond 1e9; level and quality are also refused unless whole. Every refusal throws TBadValue
 * carrying the option, the value and a hint. An option not given sets its operator to Any and
 * leaves its value as it was.
 */
#include "searchcriteria.h"

#include <QLocale>

#include <cmath>

namespace {

[[noreturn]] void Bad(const QString& Option, const QString& Text, const char* Hint)
{
    // Only the first 100 characters of the value are quoted, so a huge argument cannot flood the
    // message.
    throw TBadValue{QStringLiteral("bad value for %1: %2 (%3)")
                        .arg(Option, Text.left(100), QLatin1String(Hint))};
}

const char* const ComparisonHint = "write =4, >3 or <0.5";

// Numbers no criterion could mean ("nan", "inf", 1e20) are refused too.
bool Plausible(double Value)
{
    return std::isfinite(Value) && std::abs(Value) <= 1e9;
}

QString Name(const TOptionValues& Values)
{
    const QString name = Values.value(QStringLiteral("--name"));
    if (name.size() > MaxNameLength)
        throw TBadValue{QStringLiteral("bad value for --name: %1 characters (at most %2)")
                            .arg(name.size())
                            .arg(MaxNameLength)};
    return name;
}

// A comparison option; Any when not given.
TCompareOp Comparison(const TOptionValues& Values, const QString& Option, double& Value)
{
    if (!Values.contains(Option))
        return TCompareOp::Any;
    const QString text = Values.value(Option);
    TCompareOp op = TCompareOp::Any;
    QString number;
    bool ok = SplitComparison(text, op, number);
    double value = 0;
    if (ok)
        value = QLocale::c().toDouble(number, &ok);
    if (!ok || !Plausible(value))
        Bad(Option, text, ComparisonHint);
    Value = value;
    return op;
}

// A comparison with a whole number.
TCompareOp WholeComparison(const TOptionValues& Values, const QString& Option, int32_t& Value)
{
    double value = 0;
    const TCompareOp op = Comparison(Values, Option, value);
    if (op != TCompareOp::Any) {
        // =4.0 passes as 4 while =4.5 is refused. Plausible already caps the value at 1e9, below
        // the int32_t limit, so the cast cannot overflow.
        if (value != std::floor(value))
            Bad(Option, Values.value(Option), "a whole number");
        Value = int32_t(value);
    }
    return op;
}

} // namespace

void ParseAgentValues(const TOptionValues& Values, TAgentCriteria& Criteria)
{
    Criteria.Name = Name(Values);
    Criteria.LevelOp = WholeComparison(Values, QStringLiteral("--level"), Criteria.Level);
    Criteria.QualityOp = WholeComparison(Values, QStringLiteral("--quality"), Criteria.Quality);
    Criteria.SecurityOp = Comparison(Values, QStringLiteral("--security"), Criteria.Security);
    const QString standing = QStringLiteral("--standing");
    if (Values.contains(standing)) {
        const QString text = Values.value(standing);
        QString number;
        TCompareOp op = TCompareOp::Any;
        std::optional<double> value;
        if (SplitComparison(text, op, number))
            value = ParseStanding(number);
        // value stays empty when the split fails as well as when the standing is unreadable, so
        // both cases give the same error.
        if (!value || !Plausible(*value))
            Bad(standing, text, ComparisonHint);
        Criteria.StandingOp = op;
        Criteria.Standing = *value;
    }
}

void ParseStationValues(const TOptionValues& Values, TStationCriteria& Criteria)
{
    Criteria.Name = Name(Values);
    Criteria.SecurityOp = Comparison(Values, QStringLiteral("--security"), Criteria.Security);
}
