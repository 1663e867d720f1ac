// Stores and deletes the payment terms of a document. Terms that stand by themselves carry a voucher of their own.
#pragma once

#include "platform/DateTime.h"
#include "platform/Numbers.h"

class Tu_session;

enum class ConditionOrigin
{
    None = 0,
    Bill = 2,
    Standalone = 3,
};

struct PaymentConditionRow
{
    int pc_id = 0;  // 0: the row of this origin, if there is one
    ConditionOrigin pc_Orgin = ConditionOrigin::Bill;
    int pc_Orginid = 0;
    Extended pc_value = 0;
    DateTime pc_MaturityDate = {};
    DateTime pc_CreateDate = {};
    DateTime pc_Date = {};
    int pc_type = 0;
    int pc_count = 0;
    int pc_datetype = 0;
    QString pc_disdayscount = {};
    QString pc_disper = {};
    QString pc_disval = {};
    QString pc_note = {};
    int pc_stat = 0;  // only a new row takes it
    int pc_Clientid = 0;
    int pc_raccid = 0;
    int pc_ccid = 0;
    int pc_per_level = 0;
    int pc_brid = 0;
    int pc_uid = 0;
    int pc_Cur_id = 1;
    Extended pc_Cur_equal = 1;
    int pc_Bnid = 0;
    int pc_accid = 0;
    QString pc_uuid = QStringLiteral("getnewuuid");
};

struct PaymentConditionSave
{
    bool UseSameBondTid = false;  // the voucher takes no number
    QString TransActionLogUuid = QStringLiteral("getnewuuid");
};

// Answers the row's key. A document's terms without count, maturity date or client are deleted instead, which gives 0.
int insup_payment_conditions(Tu_session& session, PaymentConditionRow row, const PaymentConditionSave& save = {});
// By key, or with key 0 by origin. False when there is no such row.
bool Del_PaymentCondition(Tu_session& session, int conditionId, ConditionOrigin origin, int originId,
                          const QString& logUuid = QStringLiteral("getnewuuid"));
