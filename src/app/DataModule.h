// What the whole program shares, and what every screen is handed: the settings, the session, the device, the delegate,
// the open visit, the position and the styles.
#pragma once

#include "app/Settings.h"
#include "app/shared/Theme.h"
#include "server/sync/Pocket.h"
#include "session/BC_Usersession.h"

#include <QObject>

class GpsTracking;
class TBC_DelegateVisit;

// Decimal degrees as texts, the way a client's card stores them; empty until the first fix.
struct DevicePosition
{
    QString Latitude;
    QString Longitude;
    bool Available = false;  // there is a source of positions

    bool IsKnown() const { return !Latitude.isEmpty() && !Longitude.isEmpty(); }
};

class TDataModule1 : public QObject, public SharedStyles
{
    Q_OBJECT

public:
    // Reads the settings and makes the session, which is not connected yet.
    explicit TDataModule1(const SessionSetup& setup = {});
    ~TDataModule1() override;

    QString TranslateTag(Tag tag) const { return Session.Text(tag); }
    bool IsRightToLeft() const;
    // A position in the session's list of languages. Screens that exist already keep their texts.
    void SelectLanguage(int position);
    // Brings the font, the styles and the dialogs in line with the settings and the language.
    void ApplyLook();
    // With the place of the keypad.
    bool SaveSettings();

    const DevicePosition& Position() const { return FPosition; }
    void SetPosition(const DevicePosition& position);

    AppSettings Settings;
    Tu_session Session;

    // The rest is filled by the login.
    bool LoggedIn = false;
    TBC_Pocket Pocket{Session};
    int DelegateId = 0;
    QString DelegateName;
    QString Activities;         // a comma list
    QString NotSellingReasons;  // likewise
    std::shared_ptr<TBC_DelegateVisit> Visit;
    std::unique_ptr<GpsTracking> Tracking;  // there from the start

signals:
    void PositionChanged();

private:
    void SetDialogStyles();

    DevicePosition FPosition;
};
