#pragma once
#include <QString>

namespace tarvo {

// The error dialog's branch for a failure of the database's online posting (a message
// carrying "CTB_ONLINE"): the findings it kept are written to the inconsistency table and
// shown in the viewer when there are any; then they are discarded and the table emptied,
// whatever happened in between. Nothing else is shown. Failures of the two blocks, and a
// failure while creating or showing the viewer (after the clearing), leave by exception.
void ShowOnlineInconsistencies(const QString& message);

// The two anonymous blocks, each on one line.
QString recordOnlineInconsistenciesBlock();
QString clearOnlineInconsistenciesBlock();

}  // namespace tarvo
