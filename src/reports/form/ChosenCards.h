// A report's filter stands only for cards that the user may see. A choice of any other card selects nothing, as a card
// that is not there would, in every filter of every report alike: ReportValues reads each frame through these.
#pragma once

#include "core/sql/IdList.h"
#include "documents/queries/ReadRights.h"

#include <limits>
#include <optional>

class Tu_session;

// The id of no card. A frame's choice of a card that the user may not see reads as this one.
inline constexpr int UnseenCard = std::numeric_limits<int>::max();

// The kind of card that a lookup of the search tag finds, where the user's rights keep him to some of them.
std::optional<RowsOf> CardsOfSearch(int searchTag);

// The ids as they are, but each card that the user may not see as UnseenCard. Ids of 0 and below choose no card.
IdList SeenCards(const Tu_session& session, RowsOf kind, const IdList& ids);
// Only the cards that the user may see.
IdList VisibleCards(const Tu_session& session, RowsOf kind, const IdList& ids);
