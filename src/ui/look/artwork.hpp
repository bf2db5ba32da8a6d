// Pictures of the window read from the resource folder: the application icon, the tinted
// control icons with their cache, and the widget that scales one SVG illustration.
#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <string>

class QSvgRenderer;

namespace kavreno::ui {

// The application icon, "brand/app-icon.ico" of the resource root (not tested).
QIcon app_icon();

// The control icon name of "icons/ui", with "currentColor" replaced by color, rendered at
// twice size with device pixel ratio 2; white gives a white silhouette. Equal arguments
// return the cached icon; a missing or unreadable file gives an empty icon, cached too.
QIcon load_icon(const QString& name, const QString& color = QStringLiteral("#2C2C2C"), int size = 18);

// An SVG illustration of one resource folder, scaled into the widget with its proportions
// kept and centred, 3 pixels clear of every edge.
class VectorArt : public QWidget {
public:
    // Throws UserError "Missing or invalid artwork: <path>" when the artwork cannot be read.
    explicit VectorArt(const QString& name, const QString& folder = QStringLiteral("guides"),
                       QWidget* parent = nullptr);

    // Replaces the drawing; on failure throws as above and changes nothing.
    void set_artwork(const QString& name);

    QSize sizeHint() const override;
    const QString& folder() const { return folder_; }
    const QString& artwork_name() const { return artwork_name_; }
    QSvgRenderer* renderer() const { return renderer_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString folder_;
    QSvgRenderer* renderer_;
    QString artwork_name_;
};

}  // namespace kavreno::ui
