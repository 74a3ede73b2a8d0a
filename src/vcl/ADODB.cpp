// Connection, command, data sets, fields and data source of the ADO stand-in.
#include "ADODB.h"
#include "ScopeExit.h"
#include <algorithm>

namespace {

// Runs a command's text as a directory query and lets data sets walk the records it returns. A
// command executes through its connection, which opens itself, lets OnWillExecute change the text,
// then parses and runs it. The record set that comes back is attached to a TADOQuery with
// SetRecordset; Open then binds the fields to columns and puts the cursor on record 0. Links
// between components are plain pointers, kept valid by free notifications that clear them when the
// target goes away.
const wchar_t kDirectoryProvider[] = L"ADsDSOObject";

// Provider properties of a command and their defaults; a page size of 0
// asks for everything in one answer.
const struct {
    const wchar_t* name;
    int value;
} kCommandProperties[] = {
    {L"Page Size", 0},
};

void Unlink(std::vector<TField*>& list, const TComponent* item)
{
    // Only addresses are compared, so item may already be partly destroyed.
    std::erase_if(list, [item](TField* field) { return field == item; });
}

// Points a link of self at value, to be told when value is freed.
template <class T>
void Link(TComponent* self, T*& link, T* value)
{
    // Returning early keeps the existing registration when the same value is set again.
    if (link == value)
        return;
    if (link)
        self->RemoveFreeNotification(link);
    link = value;
    if (link)
        self->FreeNotification(link);
}

// Clears a link whose component is being freed.
template <class T>
void Forget(T*& link, const TComponent* gone, TOperation operation)
{
    // Notifications also arrive for insertions and for unrelated components; only the removal of
    // the linked one clears the pointer.
    if (operation == opRemove && gone == link)
        link = nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// TADORecordset

TADORecordset::TADORecordset(std::vector<String> FieldNames) : fieldNames_(std::move(FieldNames)) {}

const String& TADORecordset::FieldName(int Index) const
{
    // A negative index becomes a huge unsigned one, so at() throws for it just as for one past the
    // end.
    return fieldNames_.at(static_cast<std::size_t>(Index));
}

int TADORecordset::FieldIndex(const String& Name) const
{
    for (int i = 0; i < FieldCount(); ++i)
        if (SameText(fieldNames_[static_cast<std::size_t>(i)], Name))
            return i;
    return -1;
}

const std::optional<String>& TADORecordset::Value(int Record, int Field) const
{
    return records_.at(static_cast<std::size_t>(Record)).at(static_cast<std::size_t>(Field));
}

void TADORecordset::AddRecord(std::vector<std::optional<String>> Values)
{
    // Fits the record to the columns: with three columns, a record of one value gains two nulls,
    // and a fourth value would be dropped.
    Values.resize(fieldNames_.size());
    records_.push_back(std::move(Values));
}

// ---------------------------------------------------------------------------
// TADOConnection

TADOConnection::TADOConnection(TComponent* AOwner) : TComponent(AOwner) {}

void TADOConnection::Open()
{
    if (connected_)
        return;
    if (!SameText(provider_, kDirectoryProvider))
        throw EOleException(L"Provider cannot be found. It may not be properly installed. (" +
                            provider_ + L")");
    connected_ = true;
}

void TADOConnection::Close() { connected_ = false; }

void TADOConnection::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TADOConnection::SetProvider(const String& value)
{
    // Only Open checks the provider, so changing it while connected would bypass that check.
    if (connected_)
        throw EDatabaseError(L"Operation not allowed when the connection is open");
    provider_ = value;
}

TADORecordsetPtr TADOConnection::Execute(TADOCommand* Command)
{
    Open();
    // A copy: what the event does to the text affects this run and leaves the command's stored
    // text as it was.
    String text = Command->GetCommandText();
    if (OnWillExecute)
        OnWillExecute(this, text, Command);
    TDirectoryQuery query = ParseDirectoryQuery(text);
    // Page size and time-outs are read after the event, so changes its handler makes to them apply
    // to this run.
    return RunDirectoryQuery(query, Command->Properties(L"Page Size").GetValue(),
                             Command->GetCommandTimeout(), connectionTimeout_, Command->cancelled_.Get());
}

// ---------------------------------------------------------------------------
// TADOCommand

TADOCommand::TADOCommand(TComponent* AOwner) : TComponent(AOwner)
{
    for (const auto& p : kCommandProperties)
        properties_.emplace_back(p.name, p.value);
}

TADORecordsetPtr TADOCommand::Execute()
{
    if (!connection_)
        throw EDatabaseError(GetName() + L": Missing Connection or ConnectionString");
    // A cancel reaches the command it was meant for, however late that starts.
    const TScopeExit done([this] { ResetEvent(cancelled_.Get()); });
    // The guard resets the event on a normal return and on an exception alike, so one cancel does
    // not stop later runs.
    return connection_->Execute(this);
}

// The event is manual-reset: it stays signalled until an Execute ends, which lets a cancel sent
// early still take effect.
void TADOCommand::Cancel() { SetEvent(cancelled_.Get()); }

void TADOCommand::SetConnection(TADOConnection* value) { Link(this, connection_, value); }

TADOProperty& TADOCommand::Properties(const String& Name)
{
    for (auto& p : properties_)
        if (SameText(p.GetName(), Name))
            return p;
    throw EOleException(L"Item cannot be found in the collection corresponding to the "
                        L"requested name or ordinal. (" + Name + L")");
}

void TADOCommand::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    Forget(connection_, AComponent, Operation);
}

// ---------------------------------------------------------------------------
// TField

void TField::SetDataSet(TDataSet* value)
{
    if (dataSet_ == value)
        return;
    // Both the old and the new data set must be closed. Checking before anything changes leaves
    // the field attached as it was when this raises.
    for (TDataSet* side : {dataSet_, value})
        if (side && side->GetActive())
            side->DatabaseError(L"Cannot perform this operation on an open dataset");
    if (dataSet_) {
        dataSet_->RemoveField(this);
        RemoveFreeNotification(dataSet_);
    }
    dataSet_ = value;
    if (dataSet_) {
        dataSet_->AddField(this);
        FreeNotification(dataSet_);
    }
}

void TField::SetFieldName(const String& value)
{
    if (dataSet_ && dataSet_->GetActive())
        dataSet_->DatabaseError(L"Cannot perform this operation on an open dataset");
    fieldName_ = value;
}

const std::optional<String>& TField::CurrentValue() const
{
    if (!dataSet_)
        throw EDatabaseError(L"Field '" + fieldName_ + L"' has no dataset");
    // column_ is -1 while the data set is closed, but Value raises for a closed set before it uses
    // the column.
    return dataSet_->Value(column_);
}

bool TField::IsNull() const { return !CurrentValue().has_value(); }

// A null reads as an empty string here; IsNull tells the two apart.
String TField::GetAsString() const { return CurrentValue().value_or(String()); }

void TField::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    Forget(dataSet_, AComponent, Operation);
}

// ---------------------------------------------------------------------------
// TDataSet

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

void TDataSet::BeforeDestruction()
{
    // Closing has to happen before the destructors run: Close calls the virtual CloseRecordset,
    // which would no longer reach the derived class from the base destructor.
    Close();
    TComponent::BeforeDestruction();
}

void TDataSet::DatabaseError(const String& text) const
{
    throw EDatabaseError(GetName().empty() ? text : GetName() + L": " + text);
}

void TDataSet::Open()
{
    if (active_)
        return;
    recordset_ = OpenRecordset();
    // Fields that cannot be bound leave the data set closed.
    TScopeExit undo([this] {
        // CloseRecordset makes a TADOQuery drop its own reference too, so a record set must be
        // attached again before another try.
        recordset_.reset();
        CloseRecordset();
    });
    BindFields();
    undo.Dismiss();
    record_ = 0;
    // Set last, because BindFields attaches fields through SetDataSet and SetFieldName, which
    // refuse an active data set.
    active_ = true;
}

void TDataSet::BindFields()
{
    // Columns get automatic fields only when there are no persistent ones; otherwise a column
    // without a field stays unbound.
    if (fields_.empty()) {
        for (int i = 0; i < recordset_->FieldCount(); ++i) {
            auto* field = New<TWideStringField>(this);
            field->SetFieldName(recordset_->FieldName(i));
            field->SetReadOnly(true);
            // This adds the field to fields_, so the binding loop below covers it as well.
            field->SetDataSet(this);
            dynamicFields_.push_back(field);
        }
    }
    for (TField* field : fields_) {
        // Binding goes by name, not position: with columns cn and mail, a field named MAIL gets
        // column 1 even if it is the first field.
        field->column_ = recordset_->FieldIndex(field->GetFieldName());
        if (field->column_ < 0)
            DatabaseError(L"Field '" + field->GetFieldName() + L"' not found");
    }
}

void TDataSet::Close()
{
    // A closed data set returns here without calling CloseRecordset, so a record set attached to a
    // query but not yet opened stays attached.
    if (!active_ && !recordset_)
        return;
    active_ = false;
    recordset_.reset();
    record_ = 0;
    std::vector<TField*> dynamic;
    // Freeing a field removes it from dynamicFields_ through Notification, so the loop walks a
    // local list that does not change under it.
    dynamic.swap(dynamicFields_);
    for (TField* field : dynamic)
        field->Free();
    // Only persistent fields are left by now; they are unbound until the next Open looks their
    // columns up again.
    for (TField* field : fields_)
        field->column_ = -1;
    CloseRecordset();
}

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TDataSet::First()
{
    if (!active_)
        DatabaseError(L"Cannot perform this operation on a closed dataset");
    // On an empty record set this is already the end, since Eof compares 0 with a count of 0.
    record_ = 0;
}

void TDataSet::Next()
{
    if (!active_)
        DatabaseError(L"Cannot perform this operation on a closed dataset");
    // The cursor stops one past the last record: with three records it goes 0, 1, 2, 3, and Eof is
    // true at 3.
    if (record_ < recordset_->RecordCount())
        ++record_;
}

// A closed data set reports the end instead of raising, so a loop that tests Eof first does not
// run.
bool TDataSet::Eof() const { return !active_ || record_ >= recordset_->RecordCount(); }

int TDataSet::RecordCount() const
{
    if (!active_)
        DatabaseError(L"Cannot perform this operation on a closed dataset");
    return recordset_->RecordCount();
}

TField* TDataSet::FindField(const String& FieldName) const
{
    for (TField* field : fields_)
        if (SameText(field->GetFieldName(), FieldName))
            return field;
    return nullptr;
}

TField* TDataSet::FieldByName(const String& FieldName) const
{
    TField* field = FindField(FieldName);
    if (!field)
        DatabaseError(L"Field '" + FieldName + L"' not found");
    return field;
}

const std::optional<String>& TDataSet::Value(int column) const
{
    if (!active_)
        DatabaseError(L"Cannot perform this operation on a closed dataset");
    // Reached on an empty record set or after Next has passed the last record.
    if (record_ >= recordset_->RecordCount())
        DatabaseError(L"No current record");
    return recordset_->Value(record_, column);
}

void TDataSet::AddField(TField* field) { fields_.push_back(field); }

void TDataSet::RemoveField(TField* field)
{
    Unlink(fields_, field);
    Unlink(dynamicFields_, field);
}

void TDataSet::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // The component may be of any kind; one that is not a field here matches nothing in either
    // list.
    if (Operation == opRemove) {
        Unlink(fields_, AComponent);
        Unlink(dynamicFields_, AComponent);
    }
}

// ---------------------------------------------------------------------------
// TADOQuery

TADOQuery::TADOQuery(TComponent* AOwner) : TDataSet(AOwner), sql_(New<TStringList>()) {}

TADOQuery::~TADOQuery() = default;

void TADOQuery::SetConnection(TADOConnection* value) { Link(this, connection_, value); }

void TADOQuery::SetRecordset(TADORecordsetPtr value)
{
    // Must precede the assignment: closing an open query resets recordset_, which would discard
    // the new record set if it were stored first.
    Close();
    recordset_ = std::move(value);
}

TADORecordsetPtr TADOQuery::OpenRecordset()
{
    if (!recordset_)
        DatabaseError(L"No record set to open: attach the record set a command returned");
    // The base class and the query now share the record set, and Close releases both references.
    return recordset_;
}

void TADOQuery::Notification(TComponent* AComponent, TOperation Operation)
{
    // The base call unlinks freed fields; the line after it handles only the connection.
    TDataSet::Notification(AComponent, Operation);
    Forget(connection_, AComponent, Operation);
}

// ---------------------------------------------------------------------------
// TDataSource

void TDataSource::SetDataSet(TDataSet* value) { Link(this, dataSet_, value); }

void TDataSource::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    // Once the data set is freed, GetDataSet returns null instead of a dangling pointer.
    Forget(dataSet_, AComponent, Operation);
}
