' The error number each failing statement leaves in Err.
On Error Resume Next
Dim o, x, y, obj, z
Sub Report(what)
  WScript.Echo what, Err.Number
  Err.Clear
End Sub
Set o = Nothing
x = o.foo : Report "read a member of Nothing"
o.foo = 1 : Report "assign a member of Nothing"
With 42 : End With : Report "With 42"
.x = 1 : Report ".x outside With"
Err.Raise &h10000& : Report "Err.Raise &h10000&"
Err.Raise &h8007000E : Report "Err.Raise of an out-of-memory HRESULT"
Err.Raise &h800A0009 : Report "Err.Raise of the engine's own facility"
Err.Raise vbObjectError + 7 : Report "Err.Raise vbObjectError + 7"
x = DateValue(Null) : Report "DateValue(Null)"
x = TimeValue(Null) : Report "TimeValue(Null)"
x = Escape(Null) : Report "Escape(Null)"
x = Unescape(Null) : Report "Unescape(Null)"
x = Filter(Null, "a") : Report "Filter(Null, ""a"")"
x = Filter(Array("a"), Null) : Report "Filter(list, Null)"
x = Join(Null) : Report "Join(Null)"
x = Mid("abc", Null) : Report "Mid(s, Null)"
x = MonthName(Null) : Report "MonthName(Null)"
x = InStrRev("abcd", Null) : Report "InStrRev(s, Null)"
x = InStrRev(Null, "abcd") : Report "InStrRev(Null, s)"
Class K
  Public v
  Public Property Get P
    P = 5
  End Property
End Class
Set obj = New K
y = obj.P(0) : Report "index a scalar property"
y = obj.v(0) : Report "index a scalar field"
z = 1
z : Report "a variable as a statement"
' Err.Raise keeps what the script set and does not pass again.
Err.Source = "mine" : Err.Description = "my text" : Err.Raise 5
WScript.Echo Err.Number, Err.Source, Err.Description
Err.Clear
Err.Raise 6
WScript.Echo Err.Number, Err.Source, Err.Description
Err.Clear
Execute "Option Explicit : undefinedName = 1"
WScript.Echo Err.Number, Err.Description
' Err.Raise keeps the help file and context it was given, or had; an error the engine raises
' clears them.
Err.Clear
Err.Raise 1, "src", "desc", "help.chm", 7
Err.Raise 5
WScript.Echo Err.Number, Err.HelpFile, Err.HelpContext
x = o.foo
WScript.Echo Err.Number, "[" & Err.HelpFile & "]", Err.HelpContext
