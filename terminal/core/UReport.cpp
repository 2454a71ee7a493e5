#include "UReport.h"

#include "USysDebugLog.h"
#include "UTextCodec.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextTable>
#include <QTextTableFormat>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

TReportBand Band(const char* DataSet, const char* Caption, bool Single,
                 std::initializer_list<std::pair<const char*, const char*>> Columns)
{
    TReportBand B;
    B.DataSet = DataSet;
    B.Caption = QString::fromUtf8(Caption);
    B.Single = Single;
    for (const auto& [Field, Title] : Columns)
        B.Columns.push_back({ Field, QString::fromUtf8(Title) });
    return B;
}

bool WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return File.write(Bytes) == Bytes.size() && File.flush();
}

QString CsvField(const QString& Text)
{
    if (!Text.contains(';') && !Text.contains('"') && !Text.contains('\n') && !Text.contains('\r'))
        return Text;
    QString Quoted = Text;
    Quoted.replace('"', "\"\"");
    return '"' + Quoted + '"';
}

// Line breaks inside a value would make empty or broken lines in the text export.
QString OneLine(const QString& Text)
{
    QString Out = Text;
    Out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    Out.replace('\n', ' ');
    Out.replace('\r', ' ');
    return Out;
}

} // namespace

QString ReportDateText(TDateTime Value)
{
    if (Value == 0)
        return {};
    const TDateTimeParts P = DecodeDateTime(Value);
    QString Text = QString::asprintf("%04d-%02d-%02d", P.Year, P.Month, P.Day);
    if (P.Hour || P.Minute || P.Second)
        Text += QString::asprintf(" %02d:%02d:%02d", P.Hour, P.Minute, P.Second);
    return Text;
}

// --- TReportTemplate ---

TReportTemplate TReportTemplate::BuiltIn()
{
    TReportTemplate T;
    T.Title = QString::fromUtf8("账户结单 [startdt] - [enddt]");
    T.Bands = {
        Band("DBCompany", "公司", true, { { "CName", "公司名称" }, { "Tel", "电话" }, { "HomePage", "网址" } }),
        Band("DBCustomer", "账户", true,
             { { "CustId", "账户" }, { "FirstName", "名称" }, { "Currency", "货币" }, { "Leverage", "杠杆" } }),
        Band("DBFundSummary", "资金摘要", false,
             { { "Balance_Start", "期初余额" }, { "Amount_DP", "入金" }, { "Amount_WH", "出金" },
               { "Amount_PL", "平仓盈亏" }, { "Amount_CF", "手续费" }, { "Amount_PF", "利息" },
               { "Amount_FC", "隔夜利息" }, { "Amount_AD", "调整" }, { "Amount_DV", "红利" },
               { "Balance_End", "期末余额" }, { "Equity", "净值" }, { "usedMrg", "已用保证金" } }),
        Band("DBFundList", "资金明细", false,
             { { "dtLog", "时间" }, { "Fundtype", "类型" }, { "Symbol", "商品" }, { "BillId", "单号" },
               { "Amount", "金额" }, { "des", "说明" } }),
        Band("DBHistoryList", "平仓交易", false,
             { { "CLOSEBILLID", "单号" }, { "Symbol", "商品" }, { "TradeNum", "手数" }, { "OPENDT", "开仓时间" },
               { "OpenPrice", "开仓价" }, { "CLOSEDT", "平仓时间" }, { "CLOSEPRICE", "平仓价" },
               { "Comm", "手续费" }, { "Netpl", "盈亏" } }),
        Band("DBCustBills", "持仓单", false,
             { { "BillId", "单号" }, { "Symbol", "商品" }, { "TradeNum", "手数" }, { "dtOpen", "开仓时间" },
               { "OpenPrice", "开仓价" }, { "Stop", "止损" }, { "ClosePrice", "止盈" }, { "MTMpl", "浮动盈亏" } }),
        Band("DBCustPendBills", "挂单", false,
             { { "BillId", "单号" }, { "Symbol", "商品" }, { "TradeNum", "手数" }, { "dtOpen", "下单时间" },
               { "OpenPrice", "挂单价" }, { "Stop", "止损" }, { "ClosePrice", "止盈" } }),
    };
    return T;
}

bool TReportTemplate::Parse(const std::string& Text, TReportTemplate& Out, std::string& Error)
{
    std::istringstream In(Text);
    std::string Line;
    if (!std::getline(In, Line) || QString::fromUtf8(Line).trimmed() != QLatin1String(Signature)) {
        Error = "not a report template";
        return false;
    }
    TReportTemplate T;
    int LineNo = 1;
    while (std::getline(In, Line)) {
        ++LineNo;
        const QString L = QString::fromUtf8(Line).trimmed();
        if (L.isEmpty() || L.startsWith(';'))
            continue;
        if (L.startsWith(QLatin1String("Title="))) {
            T.Title = L.mid(6);
            continue;
        }
        const QStringList Parts = L.startsWith(QLatin1String("Band=")) ? L.mid(5).split('|') : QStringList();
        if (Parts.size() != 4 || Parts[0].isEmpty() || (Parts[2] != "list" && Parts[2] != "single")) {
            Error = "line " + std::to_string(LineNo) + " does not read";
            return false;
        }
        TReportBand B;
        B.DataSet = Parts[0].toStdString();
        B.Caption = Parts[1];
        B.Single = Parts[2] == "single";
        for (const QString& Column : Parts[3].split(';', Qt::SkipEmptyParts)) {
            const qsizetype Eq = Column.indexOf('=');
            if (Eq <= 0) {
                Error = "line " + std::to_string(LineNo) + " has a column without a field";
                return false;
            }
            B.Columns.push_back({ Column.left(Eq).trimmed().toStdString(), Column.mid(Eq + 1).trimmed() });
        }
        T.Bands.push_back(std::move(B));
    }
    Out = std::move(T);
    return true;
}

std::string TReportTemplate::ToText() const
{
    QString Text = QLatin1String(Signature) + "\nTitle=" + Title + "\n";
    for (const TReportBand& B : Bands) {
        QStringList Columns;
        for (const TReportColumn& C : B.Columns)
            Columns << QString::fromStdString(C.Field) + "=" + C.Title;
        Text += "Band=" + QString::fromStdString(B.DataSet) + "|" + B.Caption + "|" + (B.Single ? "single" : "list")
            + "|" + Columns.join(';') + "\n";
    }
    return Text.toStdString();
}

// --- TReport ---

TReport::TReport()
    : FTemplate(TReportTemplate::BuiltIn())
{
}

TReport::~TReport() = default;

void TReport::ClearDataSets()
{
    FDataSets.clear();
    FVariables.clear();
    FNotices.clear();
}

void TReport::AddDataSet(const std::string& Name, TMemTable* Table)
{
    FDataSets.emplace_back(Name, Table);
}

TMemTable* TReport::FindDataSet(const std::string& Name) const
{
    for (const auto& [N, Table] : FDataSets)
        if (N == Name)
            return Table;
    return nullptr;
}

void TReport::SetVariable(const std::string& Name, TDateTime Value)
{
    FVariables[Name] = Value;
}

void TReport::AddNotice(const QString& Text)
{
    FNotices << Text;
}

void TReport::ClearNotices()
{
    FNotices.clear();
}

bool TReport::LoadFromFile(const std::string& FileName)
{
    std::ifstream In(FileName, std::ios::binary);
    if (!In)
        return false;
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    TReportTemplate T;
    std::string Error;
    if (!TReportTemplate::Parse(Text, T, Error)) {
        USysDebugLog::LogMsg("Report template " + FileName + " ignored: " + Error);
        return false;
    }
    FTemplate = std::move(T);
    return true;
}

bool TReport::SaveToFile(const std::string& FileName) const
{
    return WriteBytes(QString::fromStdString(FileName), QByteArray::fromStdString(FTemplate.ToText()));
}

QString TReport::FieldText(const TField& Field) const
{
    if (Field.IsNull())
        return {};
    switch (Field.DataType()) {
    case TFieldType::DateTime:
        return ReportDateText(Field.AsFloat());
    case TFieldType::Float: {
        // Money shows two decimals, prices their own up to five.
        const double V = Field.AsFloat();
        return QString::number(V, 'f', std::fabs(V * 100 - std::round(V * 100)) < 1e-6 ? 2 : 5);
    }
    case TFieldType::Integer:
        return QString::number(Field.AsInteger());
    case TFieldType::Boolean:
        return Field.AsBoolean() ? "True" : "False";
    case TFieldType::String:
        break;
    }
    return ToQString(Field.AsString());
}

QString TReport::Substitute(const QString& Text) const
{
    QString Out = Text;
    for (const auto& [Name, Value] : FVariables)
        Out.replace("[" + QString::fromStdString(Name) + "]", ReportDateText(Value));
    return Out;
}

void TReport::PrepareReport()
{
    FBlocks.clear();
    FTitle = Substitute(FTemplate.Title);
    for (const TReportBand& B : FTemplate.Bands) {
        const auto Listed = std::find_if(FDataSets.begin(), FDataSets.end(),
                                         [&](const auto& D) { return D.first == B.DataSet; });
        if (Listed == FDataSets.end())
            continue;
        TReportBlock Block;
        Block.Caption = B.Caption;
        Block.Single = B.Single;
        for (const TReportColumn& C : B.Columns)
            Block.Headers << C.Title;
        if (TMemTable* Table = Listed->second; Table && Table->Active()) {
            std::vector<const TField*> Fields;
            for (const TReportColumn& C : B.Columns)
                Fields.push_back(Table->FindField(C.Field));
            for (Table->First(); !Table->Eof(); Table->Next()) {
                QStringList Row;
                for (const TField* F : Fields)
                    Row << (F ? FieldText(*F) : QString());
                Block.Rows.push_back(std::move(Row));
            }
            Table->First();
        }
        FBlocks.push_back(std::move(Block));
    }

    // Values go in as plain text through the cursor, so nothing in them is read as markup.
    FDocument = std::make_unique<QTextDocument>();
    QTextCursor Cursor(FDocument.get());
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    QTextCharFormat Plain;
    Cursor.insertText(FTitle, Bold);
    for (const QString& Notice : FNotices) {
        Cursor.insertBlock();
        Cursor.insertText(Notice, Plain);
    }
    QTextTableFormat TableFormat;
    TableFormat.setBorder(0.5);
    TableFormat.setCellPadding(2);
    TableFormat.setCellSpacing(0);
    for (const TReportBlock& Block : FBlocks) {
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertBlock();
        Cursor.insertText(Block.Caption, Bold);
        if (Block.Headers.isEmpty())
            continue;
        Cursor.insertBlock();
        const int RowCount = static_cast<int>(Block.Rows.size()) + 1;
        QTextTable* Table = Cursor.insertTable(RowCount, static_cast<int>(Block.Headers.size()), TableFormat);
        for (int C = 0; C < Block.Headers.size(); ++C)
            Table->cellAt(0, C).firstCursorPosition().insertText(Block.Headers[C], Bold);
        for (int R = 1; R < RowCount; ++R) {
            const QStringList& Row = Block.Rows[size_t(R - 1)];
            for (int C = 0; C < Row.size(); ++C)
                Table->cellAt(R, C).firstCursorPosition().insertText(Row[C], Plain);
        }
    }
}

void TReport::ShowReport()
{
    PrepareReport();
    if (OnPreview)
        OnPreview(*this);
}

void TReport::DesignReport()
{
    if (OnDesign)
        OnDesign(*this);
}

QString TReport::ToCsv() const
{
    QString Out;
    for (const TReportBlock& Block : FBlocks) {
        QStringList Header;
        for (const QString& H : Block.Headers)
            Header << CsvField(H);
        Out += CsvField(Block.Caption) + "\r\n" + Header.join(';') + "\r\n";
        for (const QStringList& Row : Block.Rows) {
            QStringList Fields;
            for (const QString& F : Row)
                Fields << CsvField(F);
            Out += Fields.join(';') + "\r\n";
        }
    }
    return Out;
}

QString TReport::ToText() const
{
    QStringList Lines;
    Lines << OneLine(FTitle);
    for (const QString& Notice : FNotices)
        Lines << OneLine(Notice);
    for (const TReportBlock& Block : FBlocks) {
        Lines << OneLine(Block.Caption);
        std::vector<qsizetype> Widths(size_t(Block.Headers.size()), 0);
        auto Measure = [&](const QStringList& Row) {
            for (qsizetype C = 0; C < Row.size() && C < qsizetype(Widths.size()); ++C)
                Widths[size_t(C)] = std::max(Widths[size_t(C)], OneLine(Row[C]).size());
        };
        Measure(Block.Headers);
        for (const QStringList& Row : Block.Rows)
            Measure(Row);
        auto Format = [&](const QStringList& Row) {
            QString Line;
            for (qsizetype C = 0; C < Row.size() && C < qsizetype(Widths.size()); ++C)
                Line += OneLine(Row[C]).leftJustified(Widths[size_t(C)] + 2);
            return Line.trimmed();
        };
        Lines << Format(Block.Headers);
        for (const QStringList& Row : Block.Rows)
            Lines << Format(Row);
    }
    QStringList Kept;
    for (const QString& L : Lines)
        if (!L.trimmed().isEmpty())
            Kept << L;
    return Kept.join("\r\n") + "\r\n";
}

bool TReport::ExportPdf(const QString& FileName) const
{
    if (!FDocument)
        return false;
    QPdfWriter Writer(FileName);
    Writer.setPageSize(QPageSize(QPageSize::A4));
    Writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    FDocument->print(&Writer);
    return QFile(FileName).size() > 0;
}

bool TReport::ExportHtml(const QString& FileName) const
{
    if (!FDocument)
        return false;
    return WriteBytes(FileName, FDocument->toHtml().toUtf8());
}

bool TReport::ExportOdf(const QString& FileName) const
{
    if (!FDocument)
        return false;
    QTextDocumentWriter Writer(FileName, "odf");
    return Writer.write(FDocument.get());
}

bool TReport::ExportCsv(const QString& FileName) const
{
    return WriteBytes(FileName, ToCsv().toUtf8());
}

bool TReport::ExportText(const QString& FileName) const
{
    return WriteBytes(FileName, ToText().toUtf8());
}

bool TReport::ExportJpeg(const QString& FileName) const
{
    if (!FDocument)
        return false;
    QTextDocument Copy;
    Copy.setHtml(FDocument->toHtml());
    Copy.setTextWidth(794); // A4 width at 96 dpi
    const QSizeF Size = Copy.size();
    QImage Image(QSize(int(std::ceil(Size.width())), std::max(1, int(std::ceil(Size.height())))), QImage::Format_RGB32);
    Image.fill(Qt::white);
    {
        QPainter Painter(&Image);
        Copy.drawContents(&Painter);
    }
    return Image.save(FileName, "JPEG");
}
