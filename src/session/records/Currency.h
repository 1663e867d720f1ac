// A currency: its rate, and the words with which an amount is written out. The database holds the rules.
#pragma once

#include "core/sql/DataSet.h"

class Tconnection;
class Tu_session;

class TDC_currency
{
public:
    // The connection need not be the session's: a new company's currency is set before anyone logs in to it.
    TDC_currency(Tconnection& connection, Tu_session& session) : FConnection(&connection), FParentSession(&session) {}

    void Clear() { *this = TDC_currency(*FConnection, *FParentSession); }
    // A currency that does not exist reads as zeros and empty texts.
    void SetCurInfo(int id);
    // Both answer as their routine in database/company/routines/currencies.sql does.
    int SaveData();
    int Delete_currency();
    static DataSet get_all_currency(Tconnection& connection);

    int Cur_id = 0;
    QString Cur_Code;
    QString Cur_Name;
    Extended Cur_Equal = 0;  // the worth of one unit in the basic currency
    QString IsBasic;
    QString Cur_Tafkit_Index;  // the wording scheme of amounts in words
    QString FracInPlural;
    QString FracInsingle;
    QString CurrInPlural;
    QString CurrInsingle;
    QString eFracInsingle;
    QString eCurrInsingle;
    QString Cur_Parts;
    QString cur_origin;
    QString cur_eorigin;
    Extended cur_defroundval = 0;
    QString cur_uuid;
    int FracsInUnit = 100;

protected:
    Tconnection* FConnection;
    Tu_session* FParentSession;
};

class TBC_currency : public TDC_currency
{
public:
    using TDC_currency::TDC_currency;

    // Answers the id. A refusal raises one of the codes 503 to 512.
    int Save();
    // False when it was gone already. A refusal raises one of the codes 500 to 502.
    bool Delete();
};
