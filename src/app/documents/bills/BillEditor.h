// The door to the bill editor, on which a sale, a return, an order or any other bill is written or looked at.
#pragma once

#include <QList>

class TDataModule1;

struct BillRequest
{
    int BillId = 0;  // 0 for a new bill
    int TypeId = 0;  // of a new bill; a stored one has its own
    bool ForVisit = false;
    bool ViewOnly = false;
    bool OrderForCar = false;  // goods to load, without prices or offers
};

struct BillOutcome
{
    bool Saved = false;  // saved, printed or deleted
    int BillId = 0;      // 0 after a delete
};

// A bill that printing has locked against editing, or that another person is editing, is refused with a message. A
// stored bill of a type that the settings name for orders of goods to load is opened as such an order, and for editing.
BillOutcome ShowBillEditor(TDataModule1& app, const BillRequest& request);

// The bill types of orders of goods to load into a car, as the settings name them.
QList<int> OrderForCarTypes(const TDataModule1& app);
// A new order of goods to load, of the one type that the settings name or of the one that the user picks. Nothing
// opens when they name none.
BillOutcome ShowOrderForCar(TDataModule1& app);
