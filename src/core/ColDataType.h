// The data types of grid columns. Business code names them too, without depending on the grid.
#pragma once

enum TColDataType
{
    dtDefualt,
    dtString,
    dtInteger,
    dtFloat,
    dtDatetime,
    dtDate,
    dtTime,
    dtPic,
    dtPickList,
    dtBoolean,
    dtMultiState,
    dtMultiSelection,
};
