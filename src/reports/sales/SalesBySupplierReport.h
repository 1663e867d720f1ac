// Sales by supplier: for each purchase line of a supplier, how much is still in stock and how much has sold, at what
// value and profit, and what of the supplier's balance his goods in stock do not cover. A purchase line is taken to
// hold the newest part of the stock, as the stock age by purchase bill spreads it.
#pragma once

struct ReportUnit;

ReportUnit SalesBySupplierReport();
