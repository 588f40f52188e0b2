#pragma once
// The values of the agent and station criteria as corvane-cli takes them:
// names, comparisons ("=4", ">3", "<0.5") and the required standing.
#include "model/recordsearch.h"

#include <QMap>
#include <QString>

// A value no criterion can take; Text names the option and the value.
struct TBadValue {
    QString Text;
};

// No agent or station name comes near this; longer text is a mistake (and
// past some length the database refuses the pattern).
inline constexpr qsizetype MaxNameLength = 1000;

// Option ("--level") -> value, the last one given.
using TOptionValues = QMap<QString, QString>;

// Fills the name, level, quality, security and standing of Criteria from
// Values (an option not given leaves its criterion off); the other criteria
// name records and are left alone. Raises TBadValue.
void ParseAgentValues(const TOptionValues& Values, TAgentCriteria& Criteria);
// The name and security of Criteria likewise.
void ParseStationValues(const TOptionValues& Values, TStationCriteria& Criteria);
