#pragma once

// What the output dialog of an AV-over-IP controller shows: the output's own
// controls beside a grid of input cards, one per offered encoder, described
// by the family's model. Choosing a card is the family's business.
#include <QString>
#include <QStringList>

class QWidget;

namespace kelzo::avip {

struct InputTile
{
    // What the output takes from this input: drawn as the card's frame.
    enum class Feed { none, video, audio };

    QString name;
    Feed feed = Feed::none;
    bool videoBadge = false;
    bool audioBadge = false;
    // Names the picture under the card; while it stays the same the card keeps its picture.
    QString pictureKey;
};

class OutputDialogModel
{
public:
    virtual ~OutputDialogModel() = default;
    virtual QString title() const = 0;
    // The output's controls, made once for the dialog's life.
    virtual QWidget *makeControls(QWidget *parent) = 0;
    virtual int inputCount() const = 0;
    virtual InputTile input(int index) const = 0;
    // The picture of a card whose picture key is not empty, owned by `parent`.
    virtual QWidget *makeInputPicture(int index, QWidget *parent) = 0;
    // The choices a tap on a card offers in a menu; none: a tap chooses at once (choice -1).
    virtual QStringList inputChoices() const { return {}; }
    // Applies the choice; true when the dialog is done.
    virtual bool inputChosen(int index, int choice) = 0;
    virtual void inputRenameRequested(int index) { (void)index; }
};

} // namespace kelzo::avip
