// A company's custom fields in a report: their filters, their conditions and their columns.
#pragma once

#include "core/sql/Sql.h"
#include "reports/ReportColumn.h"
#include "session/records/CustomFields.h"

class ReportForm;
class ReportValues;

// Fills the page at hand. `cardKind` is a CustomCard; the prefix keeps the control names of two kinds apart.
void AddCustomFieldFilters(ReportForm& form, int cardKind, const QString& prefix = {});

// "and table.column > value" for each control that has a value: of one page, or without a name of all. The query must
// have the card's table under its own name. A control that names no custom field of the company is passed over.
Sql GetCustomFieldsConditionByCat(const ReportValues& values, const QString& page = {});

// Hidden text columns, which TCustomField::AddCustomFieldsToQuery serves.
ReportColumns CustomFieldColumns(Tu_session& session, int cardKind, bool canShow = true);
// The same of the fields that a run has read.
ReportColumns CustomFieldColumns(const QList<CustomFielsRec>& fields, bool canShow = true);
