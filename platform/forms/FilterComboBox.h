#pragma once
// A filter box: the descriptions of a filter ("Desc|*.ext|..."); the chosen entry's mask is
// the mask of the bound file list.
#include <QComboBox>

#include <string>

class TFileListBox;

class TFilterComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TFilterComboBox(QWidget* parent = nullptr);

    std::string Filter() const { return filter_; }
    // Lists the filter's descriptions and chooses the first.
    void SetFilter(const std::string& filter);
    // The same masks with descriptions in another language: the chosen entry and the bound
    // file list stay as they are. A filter of other masks is set as SetFilter does.
    void SetDescriptions(const std::string& filter);
    // Mask of the chosen entry ("*.*" when there is none).
    std::string Mask() const;

    void SetFileList(TFileListBox* fileList);
    TFileListBox* FileList() const { return fileList_; }

signals:
    void Change();

private:
    void chosen();

    std::string filter_;
    TFileListBox* fileList_ = nullptr;
};
