// A road map on a page of our own, drawn by the script library that the settings name.
#pragma once

#include "touch/QVPanel.h"

class Browser;
class TDataModule1;

class TfraMap : public TQVPanel
{
    Q_OBJECT

public:
    explicit TfraMap(const TDataModule1& app);

    // Until the page has loaded, what is asked of it waits.
    bool isInited() const { return FInited; }
    void GotoLocation(const QString& latitude, const QString& longitude);
    void GotoAddress(const QString& address);
    void ClearMarkers();

private:
    void Run(const QString& script);

    Browser* FBrowser;
    QString FWaiting;
    bool FInited = false;
};
