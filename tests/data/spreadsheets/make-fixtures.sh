#!/usr/bin/env bash
# Makes the spreadsheet fixtures of tests/base/tst_spreadsheetreader with real office programs:
# openpyxl (python3-openpyxl) writes the first workbooks, LibreOffice (libreoffice-calc-nogui)
# opens them and saves them again as .xlsx (formulas with their values), as .xls and with a
# password (through python3-uno). Run it from anywhere; it rewrites the files beside it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

/usr/bin/python3 - <<'PY'
import datetime
from openpyxl import Workbook
from openpyxl.utils.datetime import CALENDAR_MAC_1904

def schedule(wb, epoch_note):
    ws = wb.active
    ws.title = "型材清单"
    # Column A stays empty; the title is merged over the heading's width.
    ws["B1"] = "幸福家园三期 窗型材订货单" + epoch_note
    ws.merge_cells("B1:H1")
    ws.append([None, "名称", "编号", "壁厚", "规格", "数量", "加订", "备注", "交货日期"])
    ws.append([None, "平开窗框", "GR-60A", 1.4, 6, 12, 2, "白色", datetime.date(2026, 5, 1)])
    ws.append([None, "推拉扇", "TL-88", 1.2, 5.8, "24", None, "数量存为文本", datetime.date(2026, 5, 2)])
    ws.append([None, "隐藏行", "HIDE-1", 1.0, 6, 1, 0, "不应导入", datetime.date(2026, 5, 3)])
    ws.row_dimensions[5].hidden = True
    ws.append([None, "压线", "YX-1", 1.0, 6, "十根", 0, "数量读不出", datetime.datetime(2026, 5, 4, 8, 30)])
    ws.append([None, "中梃", "=C3&\"-Z\"", 1.4, 6, "=F3*2", 0, "公式", datetime.date(2026, 5, 5)])
    other = wb.create_sheet("说明")
    other.append(["第二张表", 1])
    return wb

wb = schedule(Workbook(), "")
wb.save("openpyxl.xlsx")
wb = Workbook()
wb.epoch = CALENDAR_MAC_1904
schedule(wb, "（1904 日期）")
wb.save("date1904.xlsx")
PY

soffice=(soffice --headless --norestore "-env:UserInstallation=file://$work/profile")
"${soffice[@]}" --convert-to xlsx:"Calc MS Excel 2007 XML" --outdir lo openpyxl.xlsx >/dev/null
"${soffice[@]}" --convert-to xls:"MS Excel 97" --outdir lo openpyxl.xlsx >/dev/null

# Workbooks with an opening password, saved so by LibreOffice through its UNO interface
# (python3-uno): an .xls, and an .xlsx (an encrypted package, as Office writes it) where the
# office manages to write one.
/usr/bin/python3 - "$work" <<'PY'
import os, signal, subprocess, sys, time
import uno
from com.sun.star.beans import NamedValue, PropertyValue
work = sys.argv[1]
pipe = "fixtures%d" % os.getpid()
office = subprocess.Popen(["soffice", "--headless", "--norestore", "--invisible",
                           "-env:UserInstallation=file://%s/profile2" % work,
                           "--accept=pipe,name=%s;urp;" % pipe], start_new_session=True)
def prop(name, value):
    p = PropertyValue(); p.Name = name; p.Value = value; return p
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(120):
        try:
            ctx = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.5)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(work + "/lo/openpyxl.xlsx"), "_blank", 0,
                                       (prop("Hidden", True),))
    password = NamedValue(); password.Name = "OOXPassword"; password.Value = "secret"
    # The sequence must reach the office as a sequence of NamedValue, hence uno.invoke.
    encryption = prop("EncryptionData", uno.Any("[]com.sun.star.beans.NamedValue", (password,)))
    try:
        uno.invoke(doc, "storeToURL", (uno.systemPathToFileUrl(work + "/encrypted.xlsx"),
                   uno.Any("[]com.sun.star.beans.PropertyValue",
                           (prop("FilterName", "Calc MS Excel 2007 XML"), encryption))))
    except Exception as e:
        # The headless LibreOffice 7.4 of Debian 12 refuses to write an encrypted .xlsx.
        print("no encrypted .xlsx:", e, file=sys.stderr)
    doc.storeToURL(uno.systemPathToFileUrl(work + "/encrypted.xls"),
                   (prop("FilterName", "MS Excel 97"), prop("Password", "secret")))
    doc.close(True)
    try:
        desktop.terminate()
    except Exception:
        pass
finally:
    # The office does not always end when told to: its whole group is ended after a while.
    try:
        office.wait(timeout=20)
    except subprocess.TimeoutExpired:
        os.killpg(office.pid, signal.SIGTERM)
        office.wait(timeout=20)
PY

/usr/bin/python3 - <<'PY'
rows = [["名称", "编号", "规格", "数量", "备注"],
        ["平开窗框", "GR-60A", "6", "12", "含,逗号"],
        ["推拉扇", "TL-88", "5.8", "24", "两行\n备注"]]
def csv(rows):
    out = []
    for r in rows:
        out.append(",".join('"%s"' % c.replace('"', '""') if any(x in c for x in ',"\n') else c for c in r))
    return "\r\n".join(out) + "\r\n"
open("gbk.csv", "wb").write(csv(rows).encode("gbk"))
open("utf8.csv", "wb").write(csv(rows).encode("utf-8"))
PY

cp openpyxl.xlsx "$here/schedule-openpyxl.xlsx"
cp date1904.xlsx "$here/schedule-1904.xlsx"
cp lo/openpyxl.xlsx "$here/schedule-libreoffice.xlsx"
cp lo/openpyxl.xls "$here/schedule-libreoffice.xls"
if [ -f encrypted.xlsx ]; then cp encrypted.xlsx "$here/schedule-encrypted.xlsx"; fi
cp encrypted.xls "$here/schedule-encrypted.xls"
cp gbk.csv "$here/schedule-gbk.csv"
cp utf8.csv "$here/schedule-utf8.csv"
ls -l "$here"
