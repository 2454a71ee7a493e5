#pragma once
// The report layer of the account statements: named datasets, date variables and a template of bands,
// prepared into a QTextDocument and exported as PDF, HTML, ODF, CSV, plain text or JPEG. It holds no window:
// the preview and the designer are hooks that the windows set.

#include "MemTable.h"
#include "TDateTime.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QTextDocument;

// One column of a band: a field of the band's dataset and the column's title.
struct TReportColumn
{
    std::string Field;
    QString Title;
};

// One band: the rows of a dataset under a caption. A band whose dataset is not in the report's list shows
// nothing; a single-row dataset is shown as title: value lines.
struct TReportBand
{
    std::string DataSet;
    QString Caption;
    std::vector<TReportColumn> Columns;
    bool Single = false;
};

// Our template format: the signature line, then "Title=" and "Band=" lines (UTF-8).
class TReportTemplate
{
public:
    static constexpr const char* Signature = "TARNVALE-REPORT 1";

    QString Title; // [startdt] and [enddt] stand for the period variables
    std::vector<TReportBand> Bands;

    // The template of both statements when no file is loaded.
    static TReportTemplate BuiltIn();
    // False with Error when Text does not start with the signature or a line does not read.
    static bool Parse(const std::string& Text, TReportTemplate& Out, std::string& Error);
    std::string ToText() const;
};

// The prepared contents: one block per shown band, the texts as shown.
struct TReportBlock
{
    QString Caption;
    QStringList Headers;
    std::vector<QStringList> Rows;
    bool Single = false;
};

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
    void SetTemplate(TReportTemplate Template) { FTemplate = std::move(Template); }

    // Builds the blocks and the document from the inputs; the last prepared report is dropped first.
    void PrepareReport();
    const std::vector<TReportBlock>& Blocks() const { return FBlocks; }
    QString Title() const { return FTitle; }
    // Null until the first PrepareReport (a document needs the GUI application).
    QTextDocument* Document() const { return FDocument.get(); }

    // --- Exports of the prepared report; false when none is prepared or the file cannot be written. ---
    bool ExportPdf(const QString& FileName) const;
    bool ExportHtml(const QString& FileName) const;
    bool ExportOdf(const QString& FileName) const;
    // One line per row, fields separated by ";" and quoted where they hold ";", a quote or a line break.
    bool ExportCsv(const QString& FileName) const;
    // No frames and no empty lines.
    bool ExportText(const QString& FileName) const;
    bool ExportJpeg(const QString& FileName) const;
    QString ToCsv() const;
    QString ToText() const;

    // Shows the prepared report (preview window) or the designer; set by the windows.
    std::function<void(TReport&)> OnPreview;
    std::function<void(TReport&)> OnDesign;
    // Prepares and hands the report to OnPreview; without a hook it is only prepared.
    void ShowReport();
    void DesignReport();

private:
    QString FieldText(const TField& Field) const;
    QString Substitute(const QString& Text) const;

    std::vector<std::pair<std::string, TMemTable*>> FDataSets;
    std::map<std::string, TDateTime> FVariables;
    QStringList FNotices;
    TReportTemplate FTemplate;
    std::vector<TReportBlock> FBlocks;
    QString FTitle;
    std::unique_ptr<QTextDocument> FDocument;
};

// A date and time as the statements show it: yyyy-mm-dd hh:nn:ss (the time left out at midnight).
QString ReportDateText(TDateTime Value);
