/*
 * Builds the board's HTML. Message fields are escaped, message text keeps only its line-break
 * tags, and the page number from the request becomes a clamped BoardPaging. RenderBoardPage wraps
 * the messages and a paging line between a fixed head and tail. RenderBoardFailure puts an error
 * notice between the same head and tail.
 */
#include "boardpage.h"

#include <algorithm>
#include <cstdlib>

std::string EscapeHtml(const std::string &text)
{
    std::string out;
    // One eighth extra is reserved to leave room for entities that expand.
    out.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Single quotes are escaped as well as double quotes, so the output can sit inside
        // attributes quoted either way.
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string MessageTextAsHtml(const std::string &text)
{
    static const std::string breaks[] = {"<br />", "<br/>"};
    std::string out;
    size_t from = 0;
    while (from < text.size()) {
        size_t next = std::string::npos;
        size_t length = 0;
        // The earliest of the two break spellings wins. Each break is written as "<br />" and
        // everything between breaks is escaped, so "a<br/>b<c" becomes "a<br />b&lt;c".
        for (const std::string &br : breaks) {
            const size_t at = text.find(br, from);
            if (at < next) {
                next = at;
                length = br.size();
            }
        }
        if (next == std::string::npos) {
            out += EscapeHtml(text.substr(from));
            break;
        }
        out += EscapeHtml(text.substr(from, next - from));
        out += "<br />";
        from = next + length;
    }
    return out;
}

BoardPaging MakePaging(long long total, int pageSize, const std::string &requestedPage)
{
    BoardPaging paging;
    paging.total = std::max(0LL, total);
    pageSize = std::max(1, pageSize);
    // This is ceiling division: a total of 41 with page size 20 gives (41 + 19) / 20 = 3 pages. A
    // total of 0 still gives one page.
    paging.pageCount = int(std::max(1LL, (paging.total + pageSize - 1) / pageSize));
    // atoi's reading of the parameter: anything that is not a page number shows page 1.
    const long long asked = std::atoll(requestedPage.c_str());
    // With 3 pages, "99" shows page 3, while "-2" and "abc" show page 1.
    paging.page = int(std::clamp<long long>(asked, 1, paging.pageCount));
    return paging;
}

namespace {

const char *const PageHead = R"(<!DOCTYPE html>
<html lang="zh-CN">
<head>
<meta charset="utf-8">
<title>Fenestrix 留言板</title>
<style>
body { font-family: "Noto Sans CJK SC", sans-serif; margin: 12px 18px; color: #222; background: #fafafa; }
h1 { font-size: 18px; margin: 0 0 10px 0; }
table.message { width: 100%; border: 1px solid #c9d3de; background: #ffffff; margin-bottom: 10px; }
td.head { background: #e8eef5; color: #345; font-size: 13px; padding: 4px 8px; }
td.text { font-size: 14px; padding: 6px 8px; }
p.pages { font-size: 13px; color: #555; }
p.empty { color: #777; }
</style>
</head>
<body>
<h1>Fenestrix 留言板</h1>
)";

const char *const PageTail = "</body>\n</html>\n";

std::string pageLink(int page, const char *text)
{
    return "<a href=\"/?page=" + std::to_string(page) + "\">" + text + "</a>";
}

} // namespace

std::string RenderBoardPage(const std::vector<BoardMessage> &messages, const BoardPaging &paging)
{
    std::string html = PageHead;
    if (messages.empty())
        html += "<p class=\"empty\">还没有留言。</p>\n";
    for (const BoardMessage &m : messages) {
        html += "<table class=\"message\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td class=\"head\"><b>";
        // A message without a name shows a placeholder label instead. The name and the time are
        // both escaped.
        html += EscapeHtml(m.name.empty() ? std::string("(未署名)") : m.name);
        html += "</b>&nbsp;&nbsp;<span class=\"time\">";
        html += EscapeHtml(m.time);
        html += "</span></td></tr>\n<tr><td class=\"text\">";
        html += MessageTextAsHtml(m.text);
        html += "</td></tr>\n</table>\n";
    }
    html += "<p class=\"pages\">";
    // The previous link appears only after page 1 and the next link only before the last page, so
    // a single page has neither link.
    if (paging.page > 1)
        html += pageLink(paging.page - 1, "上一页") + "&nbsp;&nbsp;";
    html += "第 " + std::to_string(paging.page) + " / " + std::to_string(paging.pageCount) + " 页，共 "
            + std::to_string(paging.total) + " 条留言";
    if (paging.page < paging.pageCount)
        html += "&nbsp;&nbsp;" + pageLink(paging.page + 1, "下一页");
    html += "</p>\n";
    html += PageTail;
    return html;
}

std::string RenderBoardFailure()
{
    return std::string(PageHead) + "<p class=\"empty\">留言暂时无法读取，请稍后刷新。</p>\n" + PageTail;
}
