// A list of clients with their distances. Clients are named by their index in the list, however the rows are sorted.
#pragma once

#include "Grids/QorvanStringGrid.h"

struct TClient;
class Tu_session;

class ClientGrid : public TQorvanStringGrid
{
    Q_OBJECT

public:
    enum Form
    {
        Full,  // with row numbers and balances
        Narrow
    };

    ClientGrid(const Tu_session& session, Form form);

    void Fill(const QList<TClient>& clients);
    // For the clients that it was filled with.
    void UpdateCells(const QList<TClient>& clients);
    // With -1 no row stands out.
    void MarkChosen(int index);

signals:
    // Also when a key moves the current row.
    void ClientTapped(int index);
    // Enter on a row.
    void ClientEntered(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TQorvanGridCol* Col_Name = nullptr;
    TQorvanGridCol* Col_Balance = nullptr;
    TQorvanGridCol* Col_Distance = nullptr;
};
