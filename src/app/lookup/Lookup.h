// What a lookup asks for and what it gives back.
#pragma once

#include "find/FindOptions.h"
#include "find/SearchTag.h"

class TDataModule1;
class Tu_session;

struct TFindResults
{
    void ClearResults() { *this = {}; }

    int Id = 0;
    QString StrVal = {};
    int IntVal1 = 0;      // of a client: the row of client_accs
    int IntVal2 = 0;      // of a client: the account
    Extended floVal = 0;  // of a currency: the rate
};

struct TFindParams
{
    FindParams::Bills STagAllBill_Params;
    FindParams::Specifications STag_MatSpecification_Params;
    FindParams::Serials STag_MatSn_Params;
};

// The record of an id. Nothing for id 0, and for the tags whose records cannot be named by their id.
std::optional<TFindResults> FindById(Tu_session& session, int searchTag, int id);
// The basic currency; for other tags, the record of the id.
std::optional<TFindResults> FindDefault(Tu_session& session, int searchTag, int id);
QString GetBankNameById(Tu_session& session, int bankId);

// Lets the user pick one of the records that match the text. A sole match is taken without showing anything.
std::optional<TFindResults> ShowFindForm(TDataModule1& app, int searchTag, const QString& text,
                                         const TFindParams& params = {});
