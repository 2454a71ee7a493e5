#pragma once
// The report layer of the account statements: named datasets, date variables and a template of bands,
// prepared into a QTextDocument and exported as PDF, HTML, RTF, CSV, plain text or JPEG. It holds no window:
// the preview and the designer are hooks that the windows set, and exports report their progress.

#include "MemTable.h"
#include "TDateTime.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QTextDocument;
class TSYSResources;

// How a column shows its value. Auto follows the field's type; Amount is "##,###,###,##0.00" with a negative
// value in parentheses; Price has 4, 2 or 1 decimals for a row's dUnit of 0.0001, 0.01 or 0.1 (else 4), and
// nothing for 0 (no level); Side is the trade side of an itype; Percent is a value in percent; PendType is the
// text of a pending order's kind (stype) with the row's side (itype), as the pending-order grid shows it.
enum class TReportKind { Auto, Amount, Price, Side, Percent, PendType };

// One column of a band: the sum of one or more fields of the band's dataset (a field written "-name" is
// subtracted), its kind, whether the band totals it, and its title.
struct TReportColumn
{
    std::vector<std::string> Fields;
    TReportKind Kind = TReportKind::Auto;
    bool Total = false;
    QString Title;

    bool operator==(const TReportColumn&) const = default;
};

// One band: the rows of a dataset under a caption. A band whose dataset is not in the report's list shows
// nothing; a single band shows its dataset's first row as title: value lines.
struct TReportBand
{
    std::string DataSet;
    QString Caption;
    std::vector<TReportColumn> Columns;
    bool Single = false;

    bool operator==(const TReportBand&) const = default;
};

// Our template format (UTF-8): the signature line, then "Title=", "Text=name=value" (a text variable),
// "Band=dataset|caption|list or single|columns" and "Footer=" lines; ";" starts a comment. A column is
// field[+field|-field...][:kind][:total]=title. In the title, texts and footers, [name] stands for a variable and
// [dataset.field] for a field of that dataset's first row.
class TReportTemplate
{
public:
    static constexpr const char* Signature = "TARNVALE-REPORT 1";

    QString Title;
    std::vector<std::pair<QString, QString>> Texts;
    std::vector<TReportBand> Bands;
    QStringList Footer;

    // The template of both statements when no file is loaded.
    static TReportTemplate BuiltIn();
    // False with Error when Text does not start with the signature or a line does not read. What ToText
    // writes reads back as the same template.
    static bool Parse(const std::string& Text, TReportTemplate& Out, std::string& Error);
    std::string ToText() const;

    bool operator==(const TReportTemplate&) const = default;
};

// The prepared contents: one block per shown band, the texts as shown.
struct TReportBlock
{
    QString Caption;
    QStringList Headers;
    std::vector<QStringList> Rows;
    // The totals row of a list band with totalled columns; empty otherwise.
    QStringList Totals;
    bool Single = false;
};

// The export formats of a prepared report.
enum class TReportExport { Pdf, Html, Rtf, Csv, Text, Jpeg };

struct TReportExportInfo
{
    TReportExport Kind;
    const char* Title; // as the preview's export menu shows it
    const char* Suffix;
    const char* OtherSuffix = nullptr; // another suffix files of the type have
};

// Every export in menu order.
const std::vector<TReportExportInfo>& ReportExports();
// The save dialog's filter of an export: its title and its suffixes, "CSV 文件 (*.csv)".
QString ReportExportFilter(const TReportExportInfo& Export);
// The file an export writes when the save dialog gave FileName with Filter chosen: a name without the suffix of
// a statement type gets the filter's first suffix; a name that ends with one stays as typed.
QString ReportExportFileName(const QString& FileName, const QString& Filter);

class TReport
{
public:
    TReport();
    ~TReport();

    // --- Inputs of one statement. ---
    void ClearDataSets();
    // Table may be null: the name is listed but has no data.
    void AddDataSet(const std::string& Name, TMemTable* Table);
    const std::vector<std::pair<std::string, TMemTable*>>& DataSets() const { return FDataSets; }
    TMemTable* FindDataSet(const std::string& Name) const;
    void SetVariable(const std::string& Name, TDateTime Value);
    const std::map<std::string, TDateTime>& Variables() const { return FVariables; }
    // A line shown above the bands (a part that could not be loaded).
    void AddNotice(const QString& Text);
    void ClearNotices();
    const QStringList& Notices() const { return FNotices; }

    // Loads a template file of our format; a file in another format is logged and ignored (the held
    // template stays). False when nothing was loaded.
    bool LoadFromFile(const std::string& FileName);
    // Writes the held template in our format.
    bool SaveToFile(const std::string& FileName) const;
    const TReportTemplate& Template() const { return FTemplate; }
    // The template file of the statement being shown, where the designer saves (set whether it exists or not).
    const std::string& FileName() const { return FFileName; }
    void SetFileName(const std::string& FileName) { FFileName = FileName; }
    void SetTemplate(TReportTemplate Template) { FTemplate = std::move(Template); }

    // Builds the blocks and the document from the inputs; the last prepared report is dropped first.
    void PrepareReport();
    const std::vector<TReportBlock>& Blocks() const { return FBlocks; }
    QString Title() const { return FTitle; }
    const QStringList& Footer() const { return FFooter; }
    // Null until the first PrepareReport (a document needs the GUI application).
    QTextDocument* Document() const { return FDocument.get(); }

    // --- Exports of the prepared report; false when none is prepared or the file cannot be written. ---
    bool ExportPdf(const QString& FileName) const;
    bool ExportHtml(const QString& FileName) const;
    // The pages as laid out: the texts, each band's table with its columns, a page break where a page ends;
    // text in the desk's code page behind Unicode escapes.
    bool ExportRtf(const QString& FileName) const;
    // The data only: per band its caption, its headers and one line per row, fields separated by ";" and
    // quoted where they hold ";", a quote or a line break.
    bool ExportCsv(const QString& FileName) const;
    // No frames and no empty lines.
    bool ExportText(const QString& FileName) const;
    bool ExportJpeg(const QString& FileName) const;
    bool Export(TReportExport Kind, const QString& FileName) const;
    // Paints the prepared pages on a printer or PDF writer, A4 portrait with 10 mm margins.
    bool PrintTo(QPagedPaintDevice& Device) const;
    static void SetPageLayout(QPagedPaintDevice& Device);
    static constexpr double PageMarginMm = 10;
    QString ToCsv() const;
    QString ToHtml() const;
    QString ToText() const;
    // Empty when no report is prepared.
    std::string ToRtf() const;

    // The language texts of the order kinds (not owned); null: the built-in texts.
    TSYSResources* Resources = nullptr;

    // Shows the prepared report (preview window) or the designer; set by the windows.
    std::function<void(TReport&)> OnPreview;
    std::function<void(TReport&)> OnDesign;
    // While an export runs: Done of Total steps (rows or pages), from 0 up to Total at the end.
    std::function<void(int Done, int Total)> OnProgress;
    // Prepares and hands the report to OnPreview; without a hook it is only prepared.
    void ShowReport();
    void DesignReport();

private:
    static QSizeF PageArea();
    // The steps of an export that walks the prepared rows.
    int RowSteps() const;
    QString Substitute(const QString& Text) const;
    TReportBlock PrepareBlock(const TReportBand& Band, TMemTable* Table) const;
    void BuildDocument();

    std::vector<std::pair<std::string, TMemTable*>> FDataSets;
    std::map<std::string, TDateTime> FVariables;
    QStringList FNotices;
    TReportTemplate FTemplate;
    std::string FFileName;
    std::vector<TReportBlock> FBlocks;
    QString FTitle;
    QStringList FFooter;
    std::unique_ptr<QTextDocument> FDocument;
};

// A date and time as the statements show it: yyyy-mm-dd hh:nn:ss (the time left out at midnight).
QString ReportDateText(TDateTime Value);
// An amount as the statements show it: "1,234.50", a negative one as "(1,234.50)".
QString ReportAmountText(double Value);
// A price with the decimals of its unit: 4, 2 or 1 for 0.0001, 0.01 or 0.1, else 4.
QString ReportPriceText(double Value, double Unit);
