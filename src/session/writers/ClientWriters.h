// The row of a client and its links to accounts, with their writers. Each is all or nothing, and raises.
#pragma once

#include "core/QorvanGlobalTypes.h"
#include "core/sql/Sql.h"
#include "platform/DateTime.h"

class QJsonObject;
class Row;
class Tu_session;

// The parts of an address that say something, from the widest, joined by dashes that stay with them as lines wrap.
QString JoinedAddress(const QStringList& parts);

struct ClientRecord
{
    int Client_ID = 0;
    QString Client_Name;
    QString Client_F_Name;
    QString Client_EName;
    QString Client_Address;
    QString Client_Job;
    QString Client_Status;
    int Client_Num_Child = 0;
    QString Client_Gender;
    QString Client_TEL;
    QString Client_Mobile;
    QString Client_Blood_Group;
    DateTime Client_Age;  // the day of birth
    QString Client_SN;
    QString Num_Visit;
    int User_ID = 0;
    DateTime Create_Date;
    bool Is_Active = true;
    int Client_Acc_ID = 0;
    QString Client_Notes;
    Extended Client_MaxVal = 0;  // the highest balance allowed; 0 for none
    bool IsSuplier = false;
    Extended Client_DisAcc_Acc = 0;  // the discount percent
    int ID_GROUP = 0;
    int pr_type = -1;  // the price kind; -1 for none
    QString Client_tel2;
    QString Client_street;
    QString Client_region;
    QString Client_city;
    QString Client_country;
    QString ClientBarcode;
    int per_level = 0;
    QString ClientTitle;
    QString Clientfollowup;
    bool therepaytype = false;
    int dayesnum = 0;
    int paytype = 0;  // 0: payval is a percent
    Extended payval = 0;
    QString Client_fax;
    int client_vatstat = 0;
    QString Client_website;
    QString Client_email;
    int salesman_id = 0;
    int client_pc_type = 0;
    int client_pc_count = 0;
    int client_pc_datetype = 0;
    QString client_pc_disdayscount;
    QString client_pc_disper;
    QString client_pc_disval;
    bool client_pc_AllowPaperNote = true;
    int client_pc_PaperNoteDayslimit = 0;
    int client_brid = 0;
    QString client_uuid;
    int Client_cc_id = 0;
    QString client_bank;
    QString client_bankAccNum;
    QString client_bankIBAN;
    QString client_bankNote;
    int client_StorId = 0;
    Extended client_CreditLimit = 0;
    QString Client_Latitude;  // empty when not recorded
    QString Client_Longitude;
    IntArray client_curlist;  // the currencies allowed; the first is Cur_Id
    int Cur_Id = 0;

    void ReadColumns(const Row& row);
    QJsonObject ColumnsToJson() const;
    // Country, city, region, street and the details, as the screens and prints give it.
    QString FullAddress() const;
    // The exchange format. A member without a key keeps its value.
    void FromMereonJson(const QJsonObject& json);
};

struct ClientWrite
{
    bool ManipluateBranch = true;
    bool WriteAccountLink = false;
    bool UpdateAccount = true;  // an update carries name, level, side and currencies over to the client's own account
    QStringList Unchanged;      // the columns that an update leaves as they are stored
};

// Answers the key. An insert keeps a requested key that is free.
int insup_client(Tu_session& session, OPerationMode mode, ClientRecord client, const ClientWrite& write = {});

// A row of client_accs.
struct ClientAccountLink
{
    int id = 0;
    int client_id = 0;
    int acc_id = 0;
    QString Manipulate_Name;  // the kind of account, as it is shown
    bool IsSuplier = false;
    QString client_accs_uuid;

    void ReadColumns(const Row& row);
};

// The word for "supplier" or "customer".
QString ClientAccountKindName(const Tu_session& session, bool isSupplier);
// That word in every language of the program: a kind is stored in the language of whoever wrote it.
QStringList ClientAccountKindNames(const Tu_session& session, bool isSupplier);
// The kind in a column of client_accs as the session's language says it. A kind that the program wrote follows the
// language of the screen; one that a person named stays as it was named.
Sql ClientAccountKindShown(const Tu_session& session, const Sql& column);
// 0 when it has none.
int FirstClientAccountLink(Tu_session& session, int clientId);
// Answers the key. An update without one takes the client's first link.
int insup_client_accs(Tu_session& session, OPerationMode mode, ClientAccountLink link);
// An account that no client uses any more becomes a plain one, and unless `keepAccount` is deleted.
void Del_ClientAccount(Tu_session& session, int accountId, bool keepAccount);
