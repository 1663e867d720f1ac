// The accounts that a production line of a bill charges, beside the materials that it uses up.
#pragma once

#include "platform/Numbers.h"

#include <QJsonObject>
#include <QList>
#include <QString>

struct TDC_ProcessAccount
{
    int AccId = 0;
    int Acc_ClientId = 0;  // the row of client_accs
    QString AccName = {};
    Extended AccValue = 0;
    QString AccNote = {};
    int CC_ID = 0;
    QString Acc_ClientName = {};
};

class TDC_ProcessAccountsList : public QList<TDC_ProcessAccount>
{
public:
    TDC_ProcessAccount& Add(const TDC_ProcessAccount& account) { return emplace_back(account); }

    QJsonObject ToJson() const;
    Extended Total() const
    {
        Extended total = 0;
        for (const TDC_ProcessAccount& account : *this)
            total += account.AccValue;
        return total;
    }
};
