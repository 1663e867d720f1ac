// The clients and the device, drawn to scale on a blank plan with north at the top.
#pragma once

#include <QWidget>

class ClientList;
class TDataModule1;

class ClientPlan : public QWidget
{
    Q_OBJECT

public:
    ClientPlan(const TDataModule1& app, const ClientList& list) : FApp(app), FList(list) {}

    void SetChosen(int index);
    // The spot of each client and, last, that of the device; none for one without coordinates. Empty when nothing can
    // be drawn.
    QList<std::optional<QPoint>> Spots() const;

signals:
    void ClientTapped(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintNames(QPainter& painter, const QList<std::optional<QPoint>>& spots) const;

    const TDataModule1& FApp;
    const ClientList& FList;
    int FChosen = -1;
};
