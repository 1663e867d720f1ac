// The kinds of dashboard section, which the factory makes by their function id, and what they share.
#pragma once

#include "core/sql/Conditions.h"
#include "dashboard/Dashboard.h"
#include "platform/DateTime.h"
#include "reports/ReportColumn.h"

#include <QJsonObject>

class TJsonHelper;

// Null for an id that makes no section.
std::unique_ptr<TDC_section> MakeSection(Tu_session& session, int funcId);
QString SectionName(const Tu_session& session, const TDC_section& section);

namespace Sections {

// The dates of a stored period; the whole of the books for an id that names none.
DateRange PeriodDates(Tu_session& session, int periodId);
// "sec_data.name=[];" and then, for each id, its entry with id and name.
QString JsList(const QString& name, const QList<int>& ids, const std::function<QString(int)>& nameOf);
// Whether the user may see the row of a table of cards.
bool Visible(Tu_session& session, const char* table, const char* idColumn, int id);
// The name of a row in the session's language; empty when there is none or the user may not see it.
QString NameOf(Tu_session& session, const char* table, const char* idColumn, SqlConstant arabic, SqlConstant latin,
               int id);
// A grid of the report model: a key, then the hidden row style, then the columns; rows written by `fill`.
QString GridJson(Tu_session& session, const QString& key, const ReportColumns& columns,
                 const std::function<void(QList<QJsonObject>& rows)>& fill);
// The same, each row taken from a query by the columns' fields; the days of `dayTexts`, text columns, are written in
// the company's date picture.
QString GridJson(Tu_session& session, const QString& key, const ReportColumns& columns, const TQuery& rows,
                 const QStringList& dayTexts = {});
// The column chart: the rows, the field of the categories and the names of the series.
QString ColumnChartJson(const TDC_section& section, const QString& categoryField, int firstSeries);
// The result of the sales analysis grouped by `grouping` from `dates`, its form set further by `set`.
QJsonObject SalesAnalysis(Tu_session& session, int grouping, DateRange dates,
                          const std::function<void(TJsonHelper& form)>& set = {});
// Chooses the ids in a multiple choice of a report's form; an empty list leaves it as it is.
void SetList(TJsonHelper& form, const char* name, const QList<int>& ids);

}  // namespace Sections

// 11, 12 and 13: balances of accounts, clients and suppliers.
class TDC_CompSnapShot_AccBalance : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void DoReport() override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    QList<int> acc_list;
    QStringList color_list;
};

class TDC_CompSnapShot_ClientsBalance : public TDC_section
{
public:
    TDC_CompSnapShot_ClientsBalance(Tu_session& session, bool suppliers) : TDC_section(session), FSuppliers(suppliers)
    {
    }
    void Setuser_func_params(const QString& value) override;
    void DoReport() override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    QList<int> client_list;  // of suppliers too; the suppliers' list shows all
    QList<int> group_list;
    int cur_id = 0;

private:
    void Run(bool chosen);

    bool FSuppliers;
};

// 18 to 24: net sales of a period compared by one dimension, or by month.
class TDC_CompSnapShot_SalesStatistics : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    QList<int> mat_list, class_list, salesman_list, salesman_group_list, customer_group_list;
    int PeriodId = 0;
    bool groupbydate = false;
};

// 25, 26 and 27: the stock-status, expiry and client-search reports' own queries.
class TDC_CompSnapShot_MatStatus : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    QList<int> mat_list, class_list;
    int store_id = 0, branch_id = 0, dayscount = 0, statustype = 0;
    double from = 0, toval = 0;
};

class TDC_CompSnapShot_MatExpiration : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    int class_id = 0, store_id = 0, dayscount = 0;
};

class TDC_CompSnapShot_ClientOverLimit : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    int group_id = 0, sec_salesman_id = 0, period_id = 0;
};

// 0 and 1: unpaid instalments due by today; 2: orders whose end date is near.
class TDC_CompSnapShot_RecInstall : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void DoReport() override;

    bool IsRec = false;
};

class TDC_CompSnapShot_OrderAlert : public TDC_section
{
public:
    explicit TDC_CompSnapShot_OrderAlert(Tu_session& session);
    void DoReport() override;

    int ordertypeId() const { return FordertypeId; }
    // A changed value is kept as the user's option.
    void SetordertypeId(int value);

private:
    int FordertypeId = 0;
};

// 29: paper notes falling due; 32: payment-condition maturities.
class TDC_CompSnapShot_Securities : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    QList<int> source_list;
    int during = 0, accid = 0, operationid = 0;
};

class TDC_CompSnapShot_Maturities : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    int during = 0, operationid = 0;

private:
    QJsonObject FResult;  // the payment-conditions report's
};

// 28: a currency's dated rates; 30: saved tiles of one report.
class TDC_CompSnapShot_CurrencyHistoryChart : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    int CurId = 0;
};

class TDC_CompSnapShot_RTD : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void Do_new_Report() override {}
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    int rtdtypeid = 0;
    QList<int> id_list;
};

// 4 to 8: income and expenses from the posted movements, by account or by month.
class TDC_CompSnapShot_IncomeChart : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    // From the company's lists of income and expense accounts.
    void DoReport() override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    QList<int> acc_list;     // 4, 5, 7, 8
    QList<int> inacc_list;   // 6
    QList<int> outacc_list;  // 6
    int cur_id = 0, PeriodId = 0;

private:
    void Run(bool fromOptions);
};

using TDC_CompSnapShot_ExpensecChart = TDC_CompSnapShot_IncomeChart;
using TDC_CompSnapShot_ExpensecIncomeCompChart = TDC_CompSnapShot_IncomeChart;
using TDC_CompSnapShot_IncomeCompLastYearChart = TDC_CompSnapShot_IncomeChart;
using TDC_CompSnapShot_ExpensesCompLastYearChart = TDC_CompSnapShot_IncomeChart;

// 9, 10, 14, 15, 16 and 31: the best clients, suppliers and items, cost centres, account groups and chosen clients.
class TDC_CompSnapShot_BestClientsChart : public TDC_section
{
public:
    using TDC_section::TDC_section;
    void Setuser_func_params(const QString& value) override;
    void DoReport() override;
    void Do_new_Report() override;
    QString AsJson() const override;
    QString get_params_as_JSstring() const override;

    int PeriodId = 0, Count = 0, cur_id = 0;
    QList<int> list;  // cost centres, group accounts or clients

private:
    void Run(int limit);
};

using TDC_CompSnapShot_BestVendorsChart = TDC_CompSnapShot_BestClientsChart;
using TDC_CompSnapShot_BestItemChart = TDC_CompSnapShot_BestClientsChart;
using TDC_CompSnapShot_CostCenterChart = TDC_CompSnapShot_BestClientsChart;
using TDC_CompSnapShot_GroupAccsChart = TDC_CompSnapShot_BestClientsChart;
using TDC_CompSnapShot_CompareClients = TDC_CompSnapShot_BestClientsChart;
