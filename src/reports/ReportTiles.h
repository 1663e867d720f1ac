// A tile is a report that a user keeps with its filled form, to see its one value on the dashboard.
#pragma once

#include "core/sql/Sql.h"

#include <QString>
#include <vector>

class Tu_session;

struct TileRecord
{
    int RTD_ID = 0;
    int RTD_UserId = 0;
    QString RTD_Name;
    int RTD_Type = 0;    // the report
    QString RTD_Params;  // its form, with the values
    QString RTD_UUID;
    bool RTD_Autorefresh = false;
    QString RTD_EXTRA;
};

struct TileOwner
{
    int UserId = 0;
    QString UserName;
};

// It loads, changes and deletes only the tiles of the session's user.
class TBC_RTD : public TileRecord
{
public:
    explicit TBC_RTD(Tu_session& session) : FSession(&session) {}

    void Clear();
    // These leave it cleared when there is no such tile.
    void LoadById(int id);
    void LoadByUuid(const QString& uuid);
    void LoadLastElement();
    // These raise 1290 instead.
    void LoadRTD(int id);
    void LoadRTD(const QString& uuid);

    // Raises 1293 without a name, 1292 for a name in use and 1290 when the tile is not there to be changed.
    void saverecord();
    void deleterecord() const;
    static void deletertd(Tu_session& session, int id);
    static TileOwner GetRtdOwnerUserInfo(Tu_session& session, const QString& uuid);

    QString RtdTypeName() const;
    QString ExecuteRtd() const;

    // The parameters that the report exposes: [{'prop':'Item','value':'55'}, ...]. Plain JSON is read too.
    QString RTD_Extraxted_properties() const;
    void SetRTD_Extraxted_properties(const QString& properties);

    // Between a report's form and the short list of values that script clients and the report server exchange.
    static QString ConvertToJSParams(Tu_session& session, int reportId, const QString& form);
    static QString ConvertFromJSParams(Tu_session& session, int reportId, const QString& parameters);

private:
    void Load(const Sql& condition);
    void RequireId(int errorCode) const;
    Sql OwnRow() const;

    Tu_session* FSession;
};

using TDC_RTD = TBC_RTD;

// The tiles of the session's user.
class tbc_rtdlist
{
public:
    explicit tbc_rtdlist(Tu_session& session) : FSession(session) { getrtdlist(0); }

    // Of one report, or with 0 of all.
    void getrtdlist(int reportId);
    void Clearlist() { Items.clear(); }

    std::vector<TBC_RTD> Items;

private:
    Tu_session& FSession;
};

using tdc_rtdlist = tbc_rtdlist;
