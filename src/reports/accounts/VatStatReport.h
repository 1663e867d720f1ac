// Report 542: the VAT statement. The goods value and the VAT of bills, of the tax of whole bills and of the VAT
// postings of vouchers, by a chosen grouping, as totals or in a column for each kind of VAT.
#pragma once

struct ReportUnit;

ReportUnit VatStatReport();
