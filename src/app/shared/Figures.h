// Figures that several screens show or print.
#pragma once

#include "platform/Numbers.h"

#include <QStringList>

class QJsonArray;
class Tu_session;

// To two decimals, a tie to the even one.
QString RoundFloatToStr(Extended value);

// An amount as the company's options show it (thousands, decimals, trailing zeros), the same on every screen.
QString AmountText(const Tu_session& session, Extended value);
// The same without thousands, for an edit that the user may type into.
QString AmountInputText(const Tu_session& session, Extended value);
// A quantity in the company's count picture.
QString QuantityText(const Tu_session& session, Extended value);
// The picture of such amounts, for a column of a grid.
QString AmountPicture(const Tu_session& session);

// Appends the client's name, telephone, mobile, whole address and balance as "label|value".
void FillClientBalanceLines(Tu_session& session, int clientId, QStringList& lines);

inline constexpr int DelegateTargetsReport = 597;
inline constexpr int ClientTargetsReport = 740;

// How much of their targets a delegate or a client has reached on average, from 0 to 100. Nothing when the report
// cannot be run.
std::optional<int> TargetProgress(Tu_session& session, int reportId, int subjectId);
