' GetRef and Eval given what they cannot use. GetRef wants the name of a Sub or Function of
' the script: anything else, a variable's or a class's name among them, is 5, and Null is 94.
' Eval, like Execute, takes only text: Null, Empty or a number is 13.
On Error Resume Next
Dim v, r, kind
Sub Proc() : End Sub
Function Twice(n) : Twice = 2 * n : End Function
Class Shape : End Class
Sub Report(what)
  If IsObject(r) Then kind = "object" Else kind = TypeName(r)
  WScript.Echo what, Err.Number, kind
  Err.Clear
  r = Empty
End Sub
Set r = GetRef("NoSuchProc") : Report "GetRef unknown name"
Set r = GetRef("v") : Report "GetRef of a variable"
Set r = GetRef("Shape") : Report "GetRef of a class"
Set r = GetRef(123) : Report "GetRef(123)"
Set r = GetRef(Empty) : Report "GetRef(Empty)"
Set r = GetRef(Null) : Report "GetRef(Null)"
Set r = GetRef() : Report "GetRef()"
Set r = GetRef("PROC") : Report "GetRef of a Sub, any case"
Set r = GetRef("twice") : WScript.Echo r(21) : Report "GetRef of a Function"
r = Eval(Null) : Report "Eval(Null)"
r = Eval(Empty) : Report "Eval(Empty)"
r = Eval(42) : Report "Eval(42)"
r = Eval("") : Report "Eval of empty text"
r = Eval("Twice(4)") : Report "Eval(""Twice(4)"") " & r
