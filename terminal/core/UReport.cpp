/*
 * Turns named in-memory datasets into an account statement laid out by a template of bands and
 * columns. The template is built in or read from a file in its own line notation, and ToText
 * writes that notation back. Callers register datasets, variables and notices, then call
 * PrepareReport (or ShowReport). PrepareReport fills names into the title and footer, turns each
 * band whose dataset is registered into a block of text rows and totals, and builds a document
 * laid out on A4 pages. The exports work only after that. PDF and printing paint the laid-out
 * pages, RTF walks their layout, JPEG paints an unpaged copy, and CSV, HTML and text are written
 * from the blocks.
 */
#include "UReport.h"

#include "ToolsUtils.h"
#include "UAccountGridCells.h"
#include "UDbcs.h"
#include "UFontNames.h"
#include "URtfWriter.h"
#include "USysDebugLog.h"
#include "UTextCodec.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QTextTableFormat>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

bool WriteBytes(const QString& FileName, const QByteArray& Bytes)
{
    // The file is truncated first. Success needs every byte written and flushed; the file closes
    // when File goes out of scope.
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return File.write(Bytes) == Bytes.size() && File.flush();
}

QString CsvField(const QString& Text)
{
    // Only fields holding the separator, a quote or a line break are quoted, with inner quotes
    // doubled. Example: a"b;c becomes "a""b;c".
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
    // CRLF is replaced first so that one line break becomes one space, not two.
    Out.replace(QLatin1String("\r\n"), QLatin1String(" "));
    Out.replace('\n', ' ');
    Out.replace('\r', ' ');
    return Out;
}

// A cell of a list band's line: a tab or line break would move the columns.
QString CellText(const QString& Text)
{
    QString Out = OneLine(Text);
    Out.replace('\t', ' ');
    return Out;
}

// Reports the steps of an export to a report's progress event: when the shown percentage changes, and the end.
class TProgressSteps
{
public:
    // Total is at least 1, so Step never divides by zero. The start is reported as 0 of Total. FOn
    // is held by reference, so the function passed in must outlive the object.
    TProgressSteps(const std::function<void(int, int)>& On, int Total)
        : FOn(On)
        , FTotal(std::max(1, Total))
    {
        if (FOn)
            FOn(0, FTotal);
    }
    void Step()
    {
        ++FDone;
        // The multiplication is done in 64 bits so that a large count does not overflow. Example
        // with Total 200: step 1 is 0% and is not reported; step 2 is 1% and is reported as 2 of
        // 200. The last step is left to Finish.
        const int Percent = int(qint64(FDone) * 100 / FTotal);
        if (FOn && Percent != FPercent && FDone < FTotal)
            FOn(FDone, FTotal);
        FPercent = Percent;
    }
    void Finish()
    {
        // Always reports completion as Total of Total, however many steps were taken.
        if (FOn)
            FOn(FTotal, FTotal);
    }

private:
    const std::function<void(int, int)>& FOn;
    int FTotal;
    int FDone = 0;
    int FPercent = 0;
};

// The look of a block as the layout shows it: bold or not and its font size in layout points.
struct TBlockLook
{
    bool Bold = false;
    double PointSize = 0;
};

TBlockLook LookOf(const QTextBlock& Block, const QFont& DefaultFont)
{
    // The first fragment's format is preferred because the block's own char format need not match
    // its text. The size falls back to the default font's when the format sets none.
    QTextCharFormat Chars = Block.charFormat();
    if (const QTextBlock::iterator First = Block.begin(); !First.atEnd())
        Chars = First.fragment().charFormat();
    return { Chars.fontWeight() >= QFont::Bold,
             Chars.hasProperty(QTextFormat::FontPointSize) ? Chars.fontPointSize() : DefaultFont.pointSizeF() };
}

// The text of a table cell, its paragraphs as lines.
QString CellBlocksText(const QTextTableCell& Cell)
{
    QStringList Lines;
    for (QTextFrame::iterator It = Cell.begin(); !It.atEnd(); ++It)
        if (It.currentBlock().isValid())
            Lines << It.currentBlock().text();
    return Lines.join('\n');
}

// The room between two columns of a list band, in layout units, and the statements' font size.
constexpr qreal ColumnGap = 10;
constexpr qreal DefaultPointSize = 8;

// One table serves both ParseColumn and ColumnText, so a kind word reads back as it was written.
// Auto has no word.
const std::pair<const char*, TReportKind> KindNames[] = {
    { "amount", TReportKind::Amount },   { "price", TReportKind::Price },       { "side", TReportKind::Side },
    { "percent", TReportKind::Percent }, { "pendtype", TReportKind::PendType },
};

// A field of a sum that is subtracted.
bool Subtracted(const std::string& Field)
{
    return !Field.empty() && Field[0] == '-';
}

// field[+field|-field...][:kind][:total]=title
bool ParseColumn(const QString& Spec, TReportColumn& Out)
{
    // A position of 0 or below rejects both a spec with no '=' and one with nothing before it.
    const qsizetype Eq = Spec.indexOf('=');
    if (Eq <= 0)
        return false;
    const QStringList Parts = Spec.left(Eq).split(':');
    TReportColumn C;
    // Example: "Amount-CloseAmount:total=Qty" gives the sum "+Amount-CloseAmount", the terms
    // "+Amount" and "-CloseAmount", Fields {"Amount", "-CloseAmount"}, and Total true.
    QString Sum = Parts[0].trimmed();
    if (!Sum.startsWith('-'))
        Sum.prepend('+');
    // Each term is its sign and a field name.
    static const QRegularExpression Term(QStringLiteral("\\s*([+-])\\s*([^+-]*)"));
    qsizetype At = 0;
    for (auto It = Term.globalMatch(Sum); It.hasNext();) {
        const QRegularExpressionMatch M = It.next();
        const QString Field = M.captured(2).trimmed();
        // Each term must start where the last one ended and name a field. Example: "a++b" fails
        // because the second '+' leaves an empty field.
        if (M.capturedStart() != At || Field.isEmpty())
            return false;
        At = M.capturedEnd();
        C.Fields.push_back((M.captured(1) == "-" ? "-" : "") + Field.toStdString());
    }
    if (At != Sum.size())
        return false;
    // Later parts are "total" or a kind word, in any order; the last kind given wins, and an
    // unknown word rejects the column.
    for (qsizetype I = 1; I < Parts.size(); ++I) {
        const QString Word = Parts[I].trimmed();
        if (Word == QLatin1String("total")) {
            C.Total = true;
            continue;
        }
        const auto Kind = std::find_if(std::begin(KindNames), std::end(KindNames),
                                       [&](const auto& K) { return Word == QLatin1String(K.first); });
        if (Kind == std::end(KindNames))
            return false;
        C.Kind = Kind->second;
    }
    // The title is everything after the first '=', so it may itself hold '='. It cannot hold ';'
    // or '|', which split columns and bands.
    C.Title = Spec.mid(Eq + 1).trimmed();
    Out = std::move(C);
    return true;
}

QString ColumnText(const TReportColumn& C)
{
    // The inverse of ParseColumn. Later fields get '+' unless they carry their own '-'. Example:
    // {"Amount", "-CloseAmount"} becomes "Amount-CloseAmount".
    QString Text = QString::fromStdString(C.Fields.empty() ? std::string() : C.Fields[0]);
    for (size_t I = 1; I < C.Fields.size(); ++I)
        Text += (Subtracted(C.Fields[I]) ? "" : "+") + QString::fromStdString(C.Fields[I]);
    for (const auto& [Name, Kind] : KindNames)
        if (C.Kind == Kind)
            Text += ':' + QLatin1String(Name);
    if (C.Total)
        Text += QLatin1String(":total");
    return Text + '=' + C.Title;
}

bool ParseBand(const QString& Spec, TReportBand& Out)
{
    const QStringList Parts = Spec.split('|');
    // Exactly four '|' parts are required, with a non-blank dataset and a mode that is exactly
    // "list" or "single". The caption is kept as written, untrimmed.
    if (Parts.size() != 4 || Parts[0].trimmed().isEmpty() || (Parts[2] != "list" && Parts[2] != "single"))
        return false;
    TReportBand B;
    B.DataSet = Parts[0].trimmed().toStdString();
    B.Caption = Parts[1];
    B.Single = Parts[2] == "single";
    // Empty specs between semicolons are skipped. Any unreadable column rejects the whole band and
    // leaves Out unchanged.
    for (const QString& Spec : Parts[3].split(';', Qt::SkipEmptyParts)) {
        TReportColumn C;
        if (!ParseColumn(Spec, C))
            return false;
        B.Columns.push_back(std::move(C));
    }
    Out = std::move(B);
    return true;
}

// A band of the built-in template, written in the file's own notation.
TReportBand Band(const char* DataSet, const char* Caption, bool Single, const char* Columns)
{
    TReportBand B;
    const QString Spec = QLatin1String(DataSet) + '|' + QString::fromUtf8(Caption) + '|'
        + (Single ? QLatin1String("single") : QLatin1String("list")) + '|' + QString::fromUtf8(Columns);
    // Built-in bands go through the same parser as files do. The check fires only in debug builds.
    [[maybe_unused]] const bool Ok = ParseBand(Spec, B);
    Q_ASSERT(Ok);
    return B;
}

// A field's value as a number, for the kinds that compute and for totals.
double NumberOf(const TField& Field)
{
    return Field.DataType() == TFieldType::Integer ? double(Field.AsInteger()) : Field.AsFloat();
}

// A number shown by a column's kind (sums and totals have no field of their own).
QString NumberText(TReportKind Kind, double Value, double Unit)
{
    switch (Kind) {
    case TReportKind::Amount:
        return ReportAmountText(Value);
    case TReportKind::Price:
        // A zero price shows as an empty cell.
        return Value == 0 ? QString() : ReportPriceText(Value, Unit);
    case TReportKind::Side:
        // 0 shows one word and any other value shows the other.
        return QString::fromUtf8(Value == 0 ? "卖" : "买");
    case TReportKind::Percent:
        return QString::number(Value, 'f', 2) + '%';
    case TReportKind::PendType:
    case TReportKind::Auto:
        break;
    }
    // Two decimals where they hold the value, else the value's own up to five.
    return QString::number(Value, 'f', std::fabs(Value * 100 - std::round(Value * 100)) < 1e-6 ? 2 : 5);
}

QString AutoText(const TField& Field)
{
    // A null field shows nothing. Strings, and any type not listed, go through AsString.
    if (Field.IsNull())
        return {};
    switch (Field.DataType()) {
    case TFieldType::DateTime:
        return ReportDateText(Field.AsFloat());
    case TFieldType::Float:
        return NumberText(TReportKind::Auto, Field.AsFloat(), 0);
    case TFieldType::Integer:
        return QString::number(Field.AsInteger());
    case TFieldType::Boolean:
        return Field.AsBoolean() ? "True" : "False";
    case TFieldType::String:
        break;
    }
    return ToQString(Field.AsString());
}

} // namespace

QString ReportDateText(TDateTime Value)
{
    // A value no date has (NaN, huge) from the desk's data shows nothing rather than a made-up date.
    if (Value == 0 || !IsValidDateTime(Value))
        return {};
    // The time is shown only when it is not midnight, so a pure date shows as "YYYY-MM-DD".
    const TDateTimeParts P = DecodeDateTime(Value);
    QString Text = QString::asprintf("%04d-%02d-%02d", P.Year, P.Month, P.Day);
    if (P.Hour || P.Minute || P.Second)
        Text += QString::asprintf(" %02d:%02d:%02d", P.Hour, P.Minute, P.Second);
    return Text;
}

QString ReportAmountText(double Value)
{
    const QString Text = QString::fromStdString(FormatAmount(2, false, "", std::fabs(Value)));
    // The absolute value is formatted and a negative one is put in parentheses. A negative value
    // whose text is "0.00" stays without them, so no "(0.00)" appears.
    return Value < 0 && Text != QLatin1String("0.00") ? '(' + Text + ')' : Text;
}

QString ReportPriceText(double Value, double Unit)
{
    // Example: Unit 0.01 shows 151.2345 as "151.23". Unit 0 matches neither 0.01 nor 0.1, so
    // prices show 4 decimals.
    const auto Is = [Unit](double U) { return std::fabs(Unit - U) < U / 1000; };
    const int Decimals = Is(0.01) ? 2 : Is(0.1) ? 1 : 4;
    return QString::number(RoundPrice(Value, Decimals), 'f', Decimals);
}

// --- TReportTemplate ---

TReportTemplate TReportTemplate::BuiltIn()
{
    TReportTemplate T;
    // [startdt] and [enddt] are filled by Substitute from the report's variables.
    T.Title = QString::fromUtf8("账户结单 [startdt] - [enddt]");
    T.Texts = { { "ReportStatement",
                  "This statement is issued by BRANTMOOR for the account holder's information only. Please check "
                  "it and report any difference to BRANTMOOR within seven days of its date; after that it is "
                  "taken as correct. Trading leveraged products carries a high level of risk and may not suit "
                  "every investor." } };
    T.Bands = {
        Band("DBCustomer", "账户", true, "FirstName=名称;CustId=账号;Address=地址;Email=电子邮件;Tel=电话"),
        Band("DBFundSummary", "资金摘要", false,
             "Balance_Start:amount=期初余额;Amount_PL:amount=盈亏;Amount_CF:amount=手续费;Amount_PF:amount=利息;"
             "Amount_DP+Amount_WH+Amount_FC+Amount_AD+Amount_DV:amount=出入金及调整;Balance_End:amount=期末余额"),
        Band("DBCustomer", "账户资金", true,
             "Balance:amount=余额;Equity:amount=净值;usedMrg:amount=已用保证金;usedMrgScale:percent=已用保证金%;"
             "usblMrg:amount=可用保证金;usblMrgScale:percent=可用保证金%;MTMpl:amount=浮动盈亏"),
        Band("DBFundList", "资金明细", false,
             "dtLog=时间;Fundtype=类型;BillId=单号;Qty:total=数量;itype:side=买卖;Symbol=商品;dtOpen=开仓时间;"
             "OpenPrice:price=开仓价;dtClose=平仓时间;ClosePrice:price=平仓价;Amount:amount:total=金额;des=说明"),
        Band("DBHistoryList", "平仓交易", false,
             "CLOSEBILLID=单号;Symbol=商品;TradeNum:total=手数;itype:side=买卖;OPENDT=开仓时间;"
             "OpenPrice:price=开仓价;CLOSEDT=平仓时间;CLOSEPRICE:price=平仓价;Comm:amount:total=手续费;"
             "Netpl:amount:total=盈亏"),
        Band("DBCustBills", "持仓单", false,
             "BillId=单号;Symbol=商品;TradeNum:total=手数;itype:side=买卖;dtOpen=开仓时间;OpenPrice:price=开仓价;"
             "Amount-CloseAmount:total=数量;ClosePrice:price=当前价;MTMpl:amount:total=浮动盈亏"),
        Band("DBCustPendBills", "挂单", false,
             "BillId=单号;Symbol=商品;TradeNum:total=手数;stype:pendtype=类型;dtOpen=下单时间;"
             "OpenPrice:price=挂单价;Stop:price=止损;ClosePrice:price=当前价"),
    };
    // A dataset field of the first DBCompany record, then the ReportStatement text, each filled by
    // Substitute.
    T.Footer = { "Prepared by: [DBCompany.CName] [DBCompany.Address]", "[ReportStatement]" };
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
        // Blank lines and lines starting with ';' are comments.
        if (L.isEmpty() || L.startsWith(';'))
            continue;
        const qsizetype Eq = L.indexOf('=');
        // Keys are compared case-sensitively and untrimmed, so "Title =x" fails. A line with no
        // '=' fails even when it names a key, because Ok starts false.
        const QString Key = L.left(Eq), Value = Eq < 0 ? QString() : L.mid(Eq + 1);
        bool Ok = Eq > 0;
        if (Key == QLatin1String("Title")) {
            T.Title = Value;
        } else if (Key == QLatin1String("Footer")) {
            // Footer, Text and Band lines accumulate in file order; a later Title replaces an
            // earlier one.
            T.Footer << Value;
        } else if (Key == QLatin1String("Text")) {
            // A blank name would be written as "Text==..." and no [name] could stand for it.
            const qsizetype NameEnd = Value.indexOf('=');
            const QString Name = Value.left(std::max<qsizetype>(NameEnd, 0)).trimmed();
            Ok = NameEnd > 0 && !Name.isEmpty();
            if (Ok)
                T.Texts.emplace_back(Name, Value.mid(NameEnd + 1));
        } else if (Key == QLatin1String("Band")) {
            TReportBand B;
            Ok = ParseBand(Value, B);
            if (Ok)
                T.Bands.push_back(std::move(B));
        } else {
            Ok = false;
        }
        if (!Ok) {
            // The first bad line fails the whole parse, and Out keeps its old value.
            Error = "line " + std::to_string(LineNo) + " does not read";
            return false;
        }
    }
    Out = std::move(T);
    return true;
}

std::string TReportTemplate::ToText() const
{
    // Written in the notation Parse reads. Texts come before bands here, though Parse accepts any
    // order.
    QString Text = QLatin1String(Signature) + "\nTitle=" + Title + "\n";
    for (const auto& [Name, Value] : Texts)
        Text += "Text=" + Name + "=" + Value + "\n";
    for (const TReportBand& B : Bands) {
        QStringList Columns;
        for (const TReportColumn& C : B.Columns)
            Columns << ColumnText(C);
        Text += "Band=" + QString::fromStdString(B.DataSet) + "|" + B.Caption + "|" + (B.Single ? "single" : "list")
            + "|" + Columns.join(';') + "\n";
    }
    for (const QString& F : Footer)
        Text += "Footer=" + F + "\n";
    return Text.toStdString();
}

const std::vector<TReportExportInfo>& ReportExports()
{
    static const std::vector<TReportExportInfo> Exports {
        { TReportExport::Pdf, "PDF 文件", "pdf" },  { TReportExport::Html, "HTML 文件", "html", "htm" },
        { TReportExport::Rtf, "RTF 文档", "rtf" },  { TReportExport::Csv, "CSV 文件", "csv" },
        { TReportExport::Text, "文本文件", "txt" }, { TReportExport::Jpeg, "JPEG 图片", "jpg", "jpeg" },
    };
    return Exports;
}

QString ReportExportFilter(const TReportExportInfo& Export)
{
    // Example: the HTML entry gives its title followed by " (*.html *.htm)".
    QString Filter = QString::fromUtf8(Export.Title) + " (*." + QLatin1String(Export.Suffix);
    if (Export.OtherSuffix)
        Filter += " *." + QLatin1String(Export.OtherSuffix);
    return Filter + ')';
}

namespace {

// The suffixes of a save dialog's filter: its patterns "*.suffix" between the parentheses.
QStringList FilterSuffixes(const QString& Filter)
{
    QStringList Suffixes;
    const qsizetype Open = Filter.lastIndexOf('('), Close = Filter.lastIndexOf(')');
    // The last parenthesised group is read. Patterns with a further '*', such as "*.*", give no
    // suffix.
    if (Open >= 0 && Close > Open)
        for (const QString& Pattern : Filter.mid(Open + 1, Close - Open - 1).split(' ', Qt::SkipEmptyParts))
            if (Pattern.startsWith(QLatin1String("*.")) && Pattern.size() > 2 && Pattern.indexOf('*', 2) < 0)
                Suffixes << Pattern.mid(2);
    return Suffixes;
}

} // namespace

QString ReportExportFileName(const QString& FileName, const QString& Filter)
{
    // Example with the PDF filter: "/tmp/stmt" and "/tmp/stmt." both become "/tmp/stmt.pdf".
    // "/tmp/stmt.CSV" stays as it is because csv is another statement type. "/tmp/a.b" becomes
    // "/tmp/a.b.pdf".
    const QStringList Chosen = FilterSuffixes(Filter);
    // The file's own name, not a folder's.
    const QString Name = FileName.mid(FileName.lastIndexOf('/') + 1);
    // A path ending in '/' or a filter without a usable pattern leaves the name unchanged.
    if (Name.isEmpty() || Chosen.isEmpty())
        return FileName;
    // A name that ends with the suffix of a statement type, the chosen one or another, is what the user typed.
    QStringList Typed = Chosen;
    for (const TReportExportInfo& E : ReportExports())
        Typed << FilterSuffixes(ReportExportFilter(E));
    const qsizetype Dot = Name.lastIndexOf('.');
    if (Dot >= 0 && Typed.contains(Name.mid(Dot + 1), Qt::CaseInsensitive))
        return FileName;
    return FileName + (Name.endsWith('.') ? QString() : QStringLiteral(".")) + Chosen.front();
}

// --- TReport ---

TReport::TReport()
    : FTemplate(TReportTemplate::BuiltIn())
{
}

TReport::~TReport() = default;

void TReport::ClearDataSets()
{
    // Variables and notices belong to one statement too, so they are cleared with the datasets.
    FDataSets.clear();
    FVariables.clear();
    FNotices.clear();
}

void TReport::AddDataSet(const std::string& Name, TMemTable* Table)
{
    // Only the pointer is kept, so the table must stay alive while the report is prepared. Names
    // may repeat. FindDataSet returns the first exact match, while Substitute takes the last match
    // ignoring case and PrepareReport the first.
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
    // A later value for the same name replaces the earlier one. Substitute looks names up ignoring
    // case.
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
    // The whole file is read unchanged, in binary mode.
    const std::string Text((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
    TReportTemplate T;
    std::string Error;
    // An unreadable template is logged and the current one is kept, whether built in or loaded
    // earlier.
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

QString TReport::Substitute(const QString& Text) const
{
    // One pass, so a value that holds brackets is never read as a name.
    static const QRegularExpression Name(QStringLiteral("\\[([A-Za-z0-9_]+)(?:\\.([A-Za-z0-9_]+))?\\]"));
    QString Out;
    qsizetype From = 0;
    for (auto It = Name.globalMatch(Text); It.hasNext();) {
        const QRegularExpressionMatch M = It.next();
        Out += Text.mid(From, M.capturedStart() - From);
        From = M.capturedEnd();
        const std::string First = M.captured(1).toStdString();
        if (M.hasCaptured(2)) {
            TMemTable* Table = nullptr;
            for (const auto& [N, T] : FDataSets)
                if (SameText(N, First))
                    Table = T;
            // A dataset that is missing, inactive or empty, or that lacks the field, makes the
            // placeholder vanish.
            const TField* Field = Table && Table->Active() && !Table->IsEmpty()
                ? Table->FindField(M.captured(2).toStdString())
                : nullptr;
            if (Field) {
                // The value comes from the first record, and the table is left positioned there.
                Table->First();
                Out += AutoText(*Field);
            }
            continue;
        }
        const auto Var = std::find_if(FVariables.begin(), FVariables.end(),
                                      [&](const auto& V) { return SameText(V.first, First); });
        const auto Txt = std::find_if(FTemplate.Texts.begin(), FTemplate.Texts.end(),
                                      [&](const auto& T) { return SameText(T.first.toStdString(), First); });
        // A variable wins over a template text of the same name. Text values are inserted without
        // further substitution.
        if (Var != FVariables.end())
            Out += ReportDateText(Var->second);
        else if (Txt != FTemplate.Texts.end())
            Out += Txt->second;
        else
            Out += M.captured(0);
    }
    return Out + Text.mid(From);
}

TReportBlock TReport::PrepareBlock(const TReportBand& Band, TMemTable* Table) const
{
    TReportBlock Block;
    // Caption and headers are filled even when the table is missing or inactive, so such a band
    // still shows them with no rows.
    Block.Caption = Band.Caption;
    Block.Single = Band.Single;
    for (const TReportColumn& C : Band.Columns)
        Block.Headers << C.Title;
    if (!Table || !Table->Active())
        return Block;
    struct TColumnFields
    {
        std::vector<const TField*> Fields;
        std::vector<int> Signs;
        double Total = 0;
        TCents Cents; // an amount column's total
        bool Whole = true; // only whole-number fields: a plain total
    };
    // Each column's fields are resolved once. Names the table lacks are skipped, so a column with
    // none of its fields shows empty cells and no total.
    std::vector<TColumnFields> Columns;
    for (const TReportColumn& C : Band.Columns) {
        TColumnFields F;
        for (const std::string& Name : C.Fields)
            if (const TField* Field = Table->FindField(Subtracted(Name) ? Name.substr(1) : Name)) {
                F.Fields.push_back(Field);
                F.Signs.push_back(Subtracted(Name) ? -1 : 1);
                F.Whole = F.Whole && Field->DataType() == TFieldType::Integer;
            }
        Columns.push_back(std::move(F));
    }
    // Read per record, for price decimals and for the pending-order wording.
    const TField* Unit = Table->FindField("dUnit");
    const TField* Side = Table->FindField("itype");
    // Walks every record, which moves the table's cursor; it is put back on the first record after
    // the loop.
    for (Table->First(); !Table->Eof(); Table->Next()) {
        QStringList Row;
        for (size_t I = 0; I < Columns.size(); ++I) {
            const TReportColumn& C = Band.Columns[I];
            TColumnFields& F = Columns[I];
            if (F.Fields.empty()) {
                Row << QString();
                continue;
            }
            if (C.Kind == TReportKind::PendType) {
                const std::string Kind = F.Fields[0]->AsString();
                // The row's side defaults to 1 when the table has no itype field. An unknown type
                // shows its raw value.
                const std::string Text = PendTypeText(Resources, Side ? Side->AsInteger() : 1, Kind);
                Row << ToQString(Text.empty() ? Kind : Text);
                continue;
            }
            const bool Number = std::all_of(F.Fields.begin(), F.Fields.end(), [](const TField* Field) {
                return Field->DataType() == TFieldType::Integer || Field->DataType() == TFieldType::Float;
            });
            // Text columns, and single-field auto columns, show the first field's own text.
            // Numeric ones still add to the column's total.
            if (!Number || (C.Kind == TReportKind::Auto && F.Fields.size() == 1)) {
                Row << AutoText(*F.Fields[0]);
                if (Number)
                    F.Total += NumberOf(*F.Fields[0]);
                continue;
            }
            double Value = 0;
            // Example: Amount 100000 and -CloseAmount 30000 give 70000; both fields are integers,
            // so the cell shows "70000".
            for (size_t K = 0; K < F.Fields.size(); ++K)
                Value += F.Signs[K] * NumberOf(*F.Fields[K]);
            // Amounts total in whole cents as their rows show them, so the total is what the rows add up to.
            if (C.Kind == TReportKind::Amount)
                F.Cents += TCents::Of(Value);
            else
                F.Total += Value;
            // A sum of whole numbers stays one (an open amount).
            Row << (C.Kind == TReportKind::Auto && F.Whole ? QString::number(qint64(Value))
                                                           : NumberText(C.Kind, Value, Unit ? Unit->AsFloat() : 0));
        }
        Block.Rows.push_back(std::move(Row));
    }
    Table->First();
    // Totals exist only for list bands with at least one totalled column. They form one cell per
    // column, with the columns that are not totalled left empty.
    const bool HasTotals = !Band.Single
        && std::any_of(Band.Columns.begin(), Band.Columns.end(), [](const TReportColumn& C) { return C.Total; });
    if (HasTotals) {
        for (size_t I = 0; I < Columns.size(); ++I) {
            const TReportColumn& C = Band.Columns[I];
            const TColumnFields& F = Columns[I];
            if (!C.Total || F.Fields.empty())
                Block.Totals << QString();
            else if (C.Kind == TReportKind::Auto && F.Whole)
                Block.Totals << QString::number(qint64(F.Total));
            else if (C.Kind == TReportKind::Amount)
                Block.Totals << ReportAmountText(F.Cents.Amount());
            else
                Block.Totals << NumberText(C.Kind, F.Total, 0);
        }
        // When the first column is not totalled, its cell carries the totals label instead.
        if (!Band.Columns.front().Total)
            Block.Totals[0] = QString::fromUtf8("合计");
    }
    return Block;
}

void TReport::PrepareReport()
{
    // Rebuilt from scratch on each call. The title and footer are filled before the bands, and
    // Substitute also moves a dataset to its first record.
    FBlocks.clear();
    FTitle = Substitute(FTemplate.Title);
    FFooter.clear();
    for (const QString& Line : FTemplate.Footer)
        FFooter << Substitute(Line);
    for (const TReportBand& B : FTemplate.Bands) {
        const auto Listed = std::find_if(FDataSets.begin(), FDataSets.end(),
                                         [&](const auto& D) { return SameText(D.first, B.DataSet); });
        // Bands run in template order. A band whose dataset is not registered is dropped entirely,
        // caption included.
        if (Listed != FDataSets.end())
            FBlocks.push_back(PrepareBlock(B, Listed->second));
    }
    BuildDocument();
}

void TReport::BuildDocument()
{
    // Values go in as plain text through the cursor, so nothing in them is read as markup.
    FDocument = std::make_unique<QTextDocument>();
    // Laid out once in pages of A4's area inside 10 mm margins; printing only paints those pages.
    FDocument->setPageSize(PageArea());
    FDocument->setDocumentMargin(4);
    QFont Font = FDocument->defaultFont();
    Font.setPointSizeF(DefaultPointSize);
    FDocument->setDefaultFont(Font);
    QTextCursor Cursor(FDocument.get());
    QTextCharFormat Bold;
    Bold.setFontWeight(QFont::Bold);
    QTextCharFormat Plain;
    // The title is the first block and each notice gets a block of its own.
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
        // A fresh default block format keeps the previous band's tab stops and background from
        // carrying over.
        Cursor.insertBlock(QTextBlockFormat());
        Cursor.insertText(Block.Caption, Bold);
        // A band without columns shows only its caption.
        if (Block.Headers.isEmpty())
            continue;
        Cursor.insertBlock();
        if (Block.Single) {
            // Title: value lines of the first row.
            const QStringList Values = Block.Rows.empty() ? QStringList() : Block.Rows.front();
            // One row per header in two columns. Values missing from the row come out empty
            // through value().
            QTextTable* Table = Cursor.insertTable(int(Block.Headers.size()), 2, TableFormat);
            for (int R = 0; R < Block.Headers.size(); ++R) {
                Table->cellAt(R, 0).firstCursorPosition().insertText(Block.Headers[R], Bold);
                Table->cellAt(R, 1).firstCursorPosition().insertText(Values.value(R), Plain);
            }
            continue;
        }
        // A list band is one line per row at tab stops: a table of thousands of cells lays out and pages
        // far too slowly.
        QFont BoldFont = FDocument->defaultFont();
        BoldFont.setBold(true);
        const QFontMetricsF Metrics(FDocument->defaultFont()), BoldMetrics(BoldFont);
        std::vector<qreal> Widths(size_t(Block.Headers.size()), 0);
        const auto Measure = [&](const QStringList& Cells, const QFontMetricsF& M) {
            for (qsizetype C = 0; C < Cells.size() && C < qsizetype(Widths.size()); ++C)
                Widths[size_t(C)] = std::max(Widths[size_t(C)], M.horizontalAdvance(CellText(Cells[C])));
        };
        // Headers and totals are measured in bold, rows in the plain font, all at the default
        // size.
        Measure(Block.Headers, BoldMetrics);
        for (const QStringList& Row : Block.Rows)
            Measure(Row, Metrics);
        Measure(Block.Totals, BoldMetrics);
        // A band wider than the page gets a smaller font, so each row stays one line.
        qreal Total = 0;
        for (qreal W : Widths)
            Total += W + ColumnGap;
        // Page width minus both document margins and one gap; with A4 and 10 mm margins this is
        // about 520 units.
        const qreal Room = FDocument->pageSize().width() - 2 * FDocument->documentMargin() - ColumnGap;
        const qreal Factor = Total > Room ? Room / Total : 1;
        QTextCharFormat BandBold = Bold, BandPlain = Plain;
        if (Factor < 1) {
            // Example: widths totalling 800 against a room of 520 give a factor of 0.65, and 8 ×
            // 0.65 = 5.2 rounds down to quarter points as 5.0. The font never goes below 4 points.
            const qreal Size = std::max(4.0, std::floor(DefaultPointSize * Factor * 4) / 4);
            BandBold.setFontPointSize(Size);
            BandPlain.setFontPointSize(Size);
        }
        // The tab stops were measured at the default size, so they shrink with the font. Example:
        // 5 points gives 0.625.
        const qreal Shrink = std::min<qreal>(
            1, (BandPlain.hasProperty(QTextFormat::FontPointSize) ? BandPlain.fontPointSize() / DefaultPointSize : 1));
        QList<QTextOption::Tab> Tabs;
        qreal Stop = 0;
        // Every column but the last ends at a stop; the last runs to the line's end.
        for (size_t C = 0; C + 1 < Widths.size(); ++C) {
            Stop += (Widths[C] + ColumnGap) * Shrink;
            Tabs << QTextOption::Tab(Stop, QTextOption::LeftTab);
        }
        QTextBlockFormat RowFormat;
        RowFormat.setTabPositions(Tabs);
        QTextBlockFormat HeaderFormat = RowFormat;
        // The grey background also tells ToRtf to shade header and totals rows.
        HeaderFormat.setBackground(QColor(0xE0, 0xE0, 0xE0));
        const auto Line = [&](const QStringList& Cells, const QTextBlockFormat& Format, const QTextCharFormat& Chars) {
            QStringList Texts;
            for (const QString& Cell : Cells)
                Texts << CellText(Cell);
            Cursor.setBlockFormat(Format);
            // CellText has removed every tab inside a cell, so each tab in the line is a column
            // boundary.
            Cursor.insertText(Texts.join('\t'), Chars);
        };
        Line(Block.Headers, HeaderFormat, BandBold);
        for (const QStringList& Row : Block.Rows) {
            Cursor.insertBlock();
            Line(Row, RowFormat, BandPlain);
        }
        if (!Block.Totals.isEmpty()) {
            Cursor.insertBlock();
            Line(Block.Totals, HeaderFormat, BandBold);
        }
        // An empty default-format block closes the band, so the next caption does not inherit the
        // tab stops.
        Cursor.insertBlock(QTextBlockFormat());
    }
    for (const QString& Line : FFooter) {
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertBlock(QTextBlockFormat());
        Cursor.insertText(Line, Plain);
    }
}

void TReport::ShowReport()
{
    // Prepares anew each time, so the preview shows the current datasets.
    PrepareReport();
    if (OnPreview)
        OnPreview(*this);
}

void TReport::DesignReport()
{
    if (OnDesign)
        OnDesign(*this);
}

int TReport::RowSteps() const
{
    // One step for each block and one for each of its rows, capped at INT_MAX so the int count
    // cannot wrap.
    size_t Rows = FBlocks.size();
    for (const TReportBlock& Block : FBlocks)
        Rows += Block.Rows.size();
    return int(std::min<size_t>(Rows, INT_MAX));
}

QString TReport::ToCsv() const
{
    QString Out;
    // Each block writes a caption line, a header line and its rows, separated by ';' with CRLF
    // line ends. Totals are not written.
    TProgressSteps Steps(OnProgress, RowSteps());
    for (const TReportBlock& Block : FBlocks) {
        Steps.Step();
        QStringList Header;
        for (const QString& H : Block.Headers)
            Header << CsvField(H);
        Out += CsvField(Block.Caption) + "\r\n" + Header.join(';') + "\r\n";
        for (const QStringList& Row : Block.Rows) {
            QStringList Fields;
            for (const QString& F : Row)
                Fields << CsvField(F);
            Out += Fields.join(';') + "\r\n";
            Steps.Step();
        }
    }
    Steps.Finish();
    return Out;
}

QString TReport::ToHtml() const
{
    // Every text is escaped: nothing from a dataset or a template becomes markup.
    const auto Row = [](const QStringList& Cells, const char* Tag) {
        QString Out = "<tr>";
        for (const QString& Cell : Cells)
            Out += QStringLiteral("<%1>%2</%1>").arg(QLatin1String(Tag), Cell.toHtmlEscaped());
        return Out + "</tr>\n";
    };
    QString Html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + FTitle.toHtmlEscaped()
        + "</title></head>\n<body>\n<h3>" + FTitle.toHtmlEscaped() + "</h3>\n";
    for (const QString& Notice : FNotices)
        Html += "<p>" + Notice.toHtmlEscaped() + "</p>\n";
    TProgressSteps Steps(OnProgress, RowSteps());
    for (const TReportBlock& Block : FBlocks) {
        Steps.Step();
        Html += "<h4>" + Block.Caption.toHtmlEscaped()
            + "</h4>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n";
        if (Block.Single) {
            // A single band shows one header and value pair per table row, taken from its first
            // row.
            const QStringList Values = Block.Rows.empty() ? QStringList() : Block.Rows.front();
            for (qsizetype C = 0; C < Block.Headers.size(); ++C)
                Html += "<tr><th>" + Block.Headers[C].toHtmlEscaped() + "</th><td>" + Values.value(C).toHtmlEscaped()
                    + "</td></tr>\n";
        } else {
            Html += Row(Block.Headers, "th");
            for (const QStringList& Cells : Block.Rows) {
                Html += Row(Cells, "td");
                Steps.Step();
            }
            if (!Block.Totals.isEmpty())
                Html += Row(Block.Totals, "th");
        }
        Html += "</table>\n";
    }
    for (const QString& Line : FFooter)
        Html += "<p>" + Line.toHtmlEscaped() + "</p>\n";
    Steps.Finish();
    return Html + "</body></html>\n";
}

QString TReport::ToText() const
{
    QStringList Lines;
    Lines << OneLine(FTitle);
    for (const QString& Notice : FNotices)
        Lines << OneLine(Notice);
    TProgressSteps Steps(OnProgress, RowSteps());
    for (const TReportBlock& Block : FBlocks) {
        Steps.Step();
        Lines << OneLine(Block.Caption);
        std::vector<qsizetype> Widths(size_t(Block.Headers.size()), 0);
        // Each column is as wide as its widest cell in headers, rows or totals.
        auto Measure = [&](const QStringList& Row) {
            for (qsizetype C = 0; C < Row.size() && C < qsizetype(Widths.size()); ++C)
                Widths[size_t(C)] = std::max(Widths[size_t(C)], OneLine(Row[C]).size());
        };
        Measure(Block.Headers);
        for (const QStringList& Row : Block.Rows)
            Measure(Row);
        Measure(Block.Totals);
        auto Format = [&](const QStringList& Row) {
            QString Line;
            for (qsizetype C = 0; C < Row.size() && C < qsizetype(Widths.size()); ++C)
                Line += OneLine(Row[C]).leftJustified(Widths[size_t(C)] + 2);
            return Line.trimmed();
        };
        if (Block.Single) {
            const QStringList Values = Block.Rows.empty() ? QStringList() : Block.Rows.front();
            for (qsizetype C = 0; C < Block.Headers.size(); ++C)
                Lines << OneLine(Block.Headers[C]) + ": " + OneLine(Values.value(C));
            continue;
        }
        Lines << Format(Block.Headers);
        for (const QStringList& Row : Block.Rows) {
            Lines << Format(Row);
            Steps.Step();
        }
        if (!Block.Totals.isEmpty())
            Lines << Format(Block.Totals);
    }
    for (const QString& Line : FFooter)
        Lines << OneLine(Line);
    // Empty lines are dropped. The result is joined with CRLF and ends with one.
    QStringList Kept;
    for (const QString& L : Lines)
        if (!L.trimmed().isEmpty())
            Kept << L;
    Steps.Finish();
    return Kept.join("\r\n") + "\r\n";
}

bool TReport::ExportPdf(const QString& FileName) const
{
    if (!FDocument)
        return false;
    QPdfWriter Writer(FileName);
    // An empty output file counts as a failure even when painting succeeded.
    return PrintTo(Writer) && QFile(FileName).size() > 0;
}

void TReport::SetPageLayout(QPagedPaintDevice& Device)
{
    Device.setPageSize(QPageSize(QPageSize::A4));
    Device.setPageOrientation(QPageLayout::Portrait);
    Device.setPageMargins(QMarginsF(PageMarginMm, PageMarginMm, PageMarginMm, PageMarginMm), QPageLayout::Millimeter);
}

QSizeF TReport::PageArea()
{
    const QSizeF A4 = QPageSize(QPageSize::A4).sizePoints();
    // Example: a 10 mm margin is about 28.35 points, so the A4 area of about 595.3 by 841.9 points
    // becomes about 538.6 by 785.2.
    const double Margin = PageMarginMm * 72 / 25.4;
    return { A4.width() - 2 * Margin, A4.height() - 2 * Margin };
}

bool TReport::PrintTo(QPagedPaintDevice& Device) const
{
    if (!FDocument)
        return false;
    SetPageLayout(Device);
    QPainter Painter;
    if (!Painter.begin(&Device))
        return false;
    // The pages as laid out, scaled to the device: no copy of the document is laid out again.
    const QSizeF Page = FDocument->pageSize();
    // Converts layout points to device units. Each page is the layout strip starting at P × page
    // height, shifted up and clipped to that page.
    const double Scale = Device.width() / Page.width();
    QAbstractTextDocumentLayout::PaintContext Context;
    Context.palette.setColor(QPalette::Text, Qt::black);
    // One progress step per page.
    TProgressSteps Steps(OnProgress, FDocument->pageCount());
    for (int P = 0; P < FDocument->pageCount(); ++P) {
        // A new page goes before every page except the first. Failing to get one stops the print
        // with false.
        if (P > 0 && !Device.newPage())
            return false;
        Steps.Step();
        const QRectF Rect(0, P * Page.height(), Page.width(), Page.height());
        Painter.save();
        Painter.scale(Scale, Scale);
        Painter.translate(0, -Rect.top());
        Painter.setClipRect(Rect);
        Context.clip = Rect;
        FDocument->documentLayout()->draw(&Painter, Context);
        Painter.restore();
    }
    Steps.Finish();
    return Painter.end();
}

bool TReport::ExportHtml(const QString& FileName) const
{
    if (!FDocument)
        return false;
    return WriteBytes(FileName, ToHtml().toUtf8());
}

bool TReport::ExportRtf(const QString& FileName) const
{
    return FDocument && WriteBytes(FileName, QByteArray::fromStdString(ToRtf()));
}

std::string TReport::ToRtf() const
{
    if (!FDocument)
        return {};
    // One layout unit is one point of the page area (twenty twips); the document's own margin goes into the
    // page's. Fonts are laid out at the screen's resolution, so a point of a font is Dpi / 72 units.
    constexpr int Twips = 20;
    const QSizeF A4 = QPageSize(QPageSize::A4).sizePoints();
    const qreal Margin = FDocument->documentMargin();
    const QScreen* Screen = QGuiApplication::primaryScreen();
    // Example: a 96 dpi screen gives about 1.333. Without a screen, 100 dpi is assumed.
    const double FontScale = (Screen ? qRound(Screen->logicalDotsPerInchY()) : 100) / 72.0;
    const QFont Font = FDocument->defaultFont();
    TRtfWriter Writer(TextCodePage(), Font.family(), UFontNames::AsciiFamily(Font),
                      int(std::lround(A4.width() * Twips)), int(std::lround(A4.height() * Twips)),
                      int(std::lround((PageMarginMm * 72 / 25.4 + Margin) * Twips)));
    const auto ToTwips = [&](qreal Units) { return int(std::lround(Units * Twips)); };
    QAbstractTextDocumentLayout* Layout = FDocument->documentLayout();
    const qreal PageHeight = FDocument->pageSize().height();
    const qreal TextWidth = FDocument->pageSize().width() - 2 * Margin;
    int Page = 0;
    // A page break where the laid-out pages break.
    const auto PageOf = [&](const QTextBlock& Block) {
        // A block's page is its top divided by the page height. A break is written for every page
        // passed, so the breaks come just before the first block on the new page.
        const int P = int(Layout->blockBoundingRect(Block).top() / PageHeight);
        for (; Page < P; ++Page)
            Writer.PageBreak();
    };
    TProgressSteps Steps(OnProgress, FDocument->blockCount());
    for (QTextFrame::iterator It = FDocument->rootFrame()->begin(); !It.atEnd(); ++It) {
        if (auto* Table = qobject_cast<QTextTable*>(It.currentFrame())) {
            // The title: value tables of the single bands; the columns' edges where the layout put them.
            std::vector<int> Edges;
            // Edges are right column edges in twips from the text's left. Each column ends where
            // the next column's text starts, less the cell padding; the last ends at the table's
            // right edge.
            const qreal Right = Layout->frameBoundingRect(Table).right() - Margin;
            const QTextTableFormat Format = Table->format();
            for (int C = 1; C < Table->columns(); ++C) {
                const QTextBlock Next = Table->cellAt(0, C).firstCursorPosition().block();
                Edges.push_back(ToTwips(Layout->blockBoundingRect(Next).left() - Margin - Format.cellPadding()));
            }
            Edges.push_back(ToTwips(Right));
            for (int R = 0; R < Table->rows(); ++R) {
                PageOf(Table->cellAt(R, 0).firstCursorPosition().block());
                std::vector<TRtfCell> Cells;
                // The row's size is that of its last cell.
                double Size = Font.pointSizeF();
                for (int C = 0; C < Table->columns(); ++C) {
                    const QTextTableCell Cell = Table->cellAt(R, C);
                    const TBlockLook Look = LookOf(Cell.firstCursorPosition().block(), Font);
                    Size = Look.PointSize;
                    Cells.push_back({ CellBlocksText(Cell), Edges[size_t(C)], Look.Bold });
                }
                Writer.Row(Cells, Size * FontScale, false, true);
                // Each cell's block is part of blockCount, so one step per cell keeps the progress
                // count in line.
                for (int C = 0; C < Table->columns(); ++C)
                    Steps.Step();
            }
            continue;
        }
        const QTextBlock Block = It.currentBlock();
        if (!Block.isValid())
            continue;
        PageOf(Block);
        const TBlockLook Look = LookOf(Block, Font);
        const QList<QTextOption::Tab> Tabs = Block.blockFormat().tabPositions();
        // A block without tab stops is a plain paragraph: the title, a notice, a caption, a footer
        // or a blank separator.
        if (Tabs.isEmpty()) {
            Writer.Paragraph(Block.text(), Look.Bold, Look.PointSize * FontScale);
        } else {
            // A line of a list band: its cells end at the line's tab stops.
            const QStringList Texts = Block.text().split('\t');
            std::vector<TRtfCell> Cells;
            for (qsizetype C = 0; C < Texts.size(); ++C)
                Cells.push_back({ Texts[C], ToTwips(C < Tabs.size() ? Tabs[C].position : TextWidth), Look.Bold });
            // A block with a background is a header or totals line, so its row is shaded.
            Writer.Row(Cells, Look.PointSize * FontScale, Block.blockFormat().hasProperty(QTextFormat::BackgroundBrush),
                       false);
        }
        Steps.Step();
    }
    Steps.Finish();
    return Writer.Finish();
}

bool TReport::ExportCsv(const QString& FileName) const
{
    return FDocument && WriteBytes(FileName, ToCsv().toUtf8());
}

bool TReport::ExportText(const QString& FileName) const
{
    return FDocument && WriteBytes(FileName, ToText().toUtf8());
}

bool TReport::ExportJpeg(const QString& FileName) const
{
    if (!FDocument)
        return false;
    // One long picture: the document without its pages.
    const std::unique_ptr<QTextDocument> Copy(FDocument->clone());
    Copy->setPageSize(QSizeF());
    Copy->setTextWidth(FDocument->pageSize().width());
    const QSizeF Size = Copy->size();
    // The height is at least one pixel, so an empty document still makes an image.
    QImage Image(QSize(int(std::ceil(Size.width())), std::max(1, int(std::ceil(Size.height())))), QImage::Format_RGB32);
    Image.fill(Qt::white);
    // Painting and saving are one step each.
    TProgressSteps Steps(OnProgress, 2);
    {
        QPainter Painter(&Image);
        Copy->drawContents(&Painter);
    }
    Steps.Step();
    const bool Saved = Image.save(FileName, "JPEG");
    Steps.Finish();
    return Saved;
}

bool TReport::Export(TReportExport Kind, const QString& FileName) const
{
    switch (Kind) {
    case TReportExport::Pdf:
        return ExportPdf(FileName);
    case TReportExport::Html:
        return ExportHtml(FileName);
    case TReportExport::Rtf:
        return ExportRtf(FileName);
    case TReportExport::Csv:
        return ExportCsv(FileName);
    case TReportExport::Text:
        return ExportText(FileName);
    case TReportExport::Jpeg:
        return ExportJpeg(FileName);
    }
    // Reached only for a value outside the listed kinds.
    return false;
}
