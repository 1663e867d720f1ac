// The two work tables that the references query matches against each other.
#pragma once

#include "documents/queries/ReferenceQuery.h"

// tblsubbills: a row (sub_row) for each follow-up line and each origin of its bill, with negated quantities.
void AddFollowUpLines(QueryPlan& plan, Tu_session& session, const RefSqlRequest& request);
// tblorginbills: a row for the like lines of each origin bill, known by the first of them (bill_detail_id).
void AddOriginLines(QueryPlan& plan, Tu_session& session, const RefSqlRequest& request);

// The columns besides the material by which the company keeps lines apart.
QList<Sql> RefSectionColumns(const Tu_session& session);
QList<Sql> RefDimensionColumns(const Tu_session& session);
