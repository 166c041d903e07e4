/*
 * Starts and ends a connection's transfer, keeping the decoder's expectation of data frames in
 * step with it, and builds the one table of command handlers from each device area.
 */
#include "handlers.h"

void HandlerContext::begin(Transfer::Kind kind, const Request &opening)
{
    transfer = Transfer{};
    transfer.kind = kind;
    transfer.opening = opening.header;
    decoder.clearExpectation();
}

void HandlerContext::beginWrite(Transfer::Kind kind, const Request &opening, StreamDecoder::ChunkLayout layout)
{
    // begin resets the transfer and clears any expectation before the write's data layout is set.
    begin(kind, opening);
    decoder.expectData({opening.header.group, opening.header.command, layout});
}

void HandlerContext::end()
{
    transfer = Transfer{};
    decoder.clearExpectation();
}

HandlerTable::HandlerTable()
{
    addDeviceHandlers(*this);
    addEdidHandlers(*this);
    addFirmwareHandlers(*this);
    addBoardHandlers(*this);
    addSettingHandlers(*this);
}

const HandlerTable &HandlerTable::instance()
{
    // The function-local static is built on the first call, so every area has registered its
    // handlers before any lookup.
    static const HandlerTable table;
    return table;
}
