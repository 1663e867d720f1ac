// The card on which a delegate adds a client or changes one.
#pragma once

#include <optional>

class TDataModule1;

// An id of 0 or less is a new client. Answers the id of the saved client, or nothing when the card was cancelled.
std::optional<int> ShowClientCard(TDataModule1& app, int clientId);
