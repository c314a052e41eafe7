#pragma once
#include <QString>
#include <QStringList>

namespace tarvo {

// The statement a search dialog runs: the caller's SELECT wrapped in one of its own, with
// two comment lines marking where the search condition and the ordering go. A search
// replaces only what lies between the markers, an ordering only what follows the second,
// so each survives the other.
namespace SearchStatement {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");

// "SELECT * FROM (", sql, ")", the WHERE marker, the ORDER BY marker.
QStringList wrap(const QString& sql);
// The multi-selection form: "SELECT T.*  FROM (", sql, ") T ", the two markers.
QStringList wrapAliased(const QString& sql);

// Index of the last line containing the marker, -1 when none does.
int lastLineWith(const QStringList& lines, const QString& marker);

// Puts the condition line right after the WHERE marker (the last line holding it before
// the ORDER BY marker), in place of the old one.
void replaceCondition(QStringList& lines, const QString& condition);
// Replaces the ORDER BY marker and everything after it by the marker and the order line.
void replaceOrdering(QStringList& lines, const QString& orderLine);

// "ORDER BY "column"" (inner double quotes doubled).
QString orderByLine(const QString& column);

// The orderings of the family, a title click's and the initial one:
//
// A wrapped statement in ascending order of the column: its ordering part becomes the
// ORDER BY marker and orderByLine(column); the search part stays. Clicking the same title
// again gives the same order.
QStringList orderedBy(const QStringList& lines, const QString& column);
//
// A title click on a caller's own statement (TF_PesquisaGlobal's OrdenarGridPorColuna) is taken as one text,
// each line ending in CR LF, and cut at the first "where" and the first "order by" in it,
// in any case and wherever they stand: the text before them, " where " and the condition
// (blanks stripped), then " order by "column"" with " ASC /* ORDER ASC */", or
// " DESC /* ORDER DESC */" when the text holds that column ascending already; the comment
// is how the next click knows the direction. A text whose ordering is exactly the quoted
// column loses it. The result is one line (holding the CR LFs of the lines before the last).
QString toggledOrderByTitle(const QStringList& lines, const QString& column);

}  // namespace SearchStatement

}  // namespace tarvo
