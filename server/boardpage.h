#pragma once

#include <string>
#include <vector>

/// One row of House_TblMessageBoard as the page shows it (UTF-8).
struct BoardMessage
{
    std::string name;
    std::string time;
    std::string text;
};

/// Text as HTML: & < > " ' written as entities.
std::string EscapeHtml(const std::string &text);

/// A stored message as HTML: every character escaped, except the line breaks "<br />" and
/// "<br/>" that the client stores in place of the typed ones, which stay line breaks.
std::string MessageTextAsHtml(const std::string &text);

/// Which page of how many: pages count from 1; a page past the last shows the last.
struct BoardPaging
{
    int page = 1;
    int pageCount = 1;
    long long total = 0;
};

BoardPaging MakePaging(long long total, int pageSize, const std::string &requestedPage);

/// The whole page: the messages (already newest first) with name and time, and links to the
/// pages before and after.
std::string RenderBoardPage(const std::vector<BoardMessage> &messages, const BoardPaging &paging);

/// The page shown when the messages cannot be read.
std::string RenderBoardFailure();
