#pragma once
// Named parameters (:name) of a statement text, bound as text or null; the server converts them to
// the columns' types.

#include <QString>
#include <QStringList>
#include <vector>

namespace db {

class TParam {
public:
    explicit TParam(QString name) : name_(std::move(name)) {}
    const QString& Name() const { return name_; }
    void SetAsString(const QString& value)
    {
        value_ = value;
        null_ = false;
    }
    void Clear()
    {
        null_ = true;
        value_.clear();
    }
    bool IsNull() const { return null_; }
    const QString& AsString() const { return value_; }

private:
    QString name_;
    QString value_;
    bool null_ = true;
};

class TParams {
public:
    int Count() const { return int(params_.size()); }
    TParam* Items(int i) { return &params_.at(i); }
    TParam* FindParam(const QString& name);
    TParam* ParamByName(const QString& name); // throws EDatabaseError
    // Keeps the values of names that stay.
    void Rebuild(const QStringList& names);

private:
    std::vector<TParam> params_;
};

} // namespace db
