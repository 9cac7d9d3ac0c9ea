' Argument errors as Windows gives them: InStrRev's start and compare, Randomize used as a
' value, DateValue of a number, which is the day of that serial, and which argument of Mid
' and MonthName is looked at first: a Null length or abbreviation flag is 94 before all else.
On Error Resume Next
Dim x
Sub Report(what)
  WScript.Echo what, Err.Number, TypeName(x)
  Err.Clear
  x = Empty
End Sub
x = InStrRev("abcd", "abcd", -20, 1) : Report "InStrRev start -20"
x = InStrRev("abcd", "abcd", 2, 10) : Report "InStrRev compare 10"
x = InStrRev("abcd", "abcd", Null, 0) : Report "InStrRev start Null"
x = InStrRev("abcd", "abcd", 2, Null) : Report "InStrRev compare Null"
x = InStrRev("abcd", "cd", -1, 1) : Report "InStrRev start -1 is the end"
x = Randomize(0) : Report "x = Randomize(0)"
x = DateValue(44000) : Report "DateValue(44000) " & x
x = DateValue(44000.75) : Report "DateValue(44000.75) " & x
x = Mid("test", "a", Null) : Report "Mid(s, ""a"", Null)"
x = Mid("test", 0, Null) : Report "Mid(s, 0, Null)"
x = Mid("test", "a", Empty) : Report "Mid(s, ""a"", Empty)"
x = Mid("test", 0, -1) : Report "Mid(s, 0, -1)"
x = Mid(Null, -1, -1) : Report "Mid(Null, -1, -1)"
x = Mid(Null, 2, 1) : Report "Mid(Null, 2, 1)"
x = MonthName("a", Null) : Report "MonthName(""a"", Null)"
x = MonthName(13, Null) : Report "MonthName(13, Null)"
x = MonthName("a") : Report "MonthName(""a"")"
