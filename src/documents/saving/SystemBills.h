// The bills that the system writes because of another one: reservations, discount bills and halves of an exchange.
#pragma once

#include "documents/Bill.h"

// The one with that Bill_Orgin and Bill_OrginId; 0 when there is none.
int FindSystemBill(const TBC_bill& source, int origin, int originId);
// No right of the user and no offer changes what is put into it.
std::unique_ptr<TBC_bill> NewSystemBill(const TBC_bill& source, int typeId);
void SaveSystemBill(TBC_bill& bill, int origin, int originId);
