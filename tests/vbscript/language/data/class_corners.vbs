' Class behaviour scripts rely on, one line per corner.
Class Answer
  Public Default Property Get Value
    Value = 42
  End Property
End Class
Class Keeper
  Public got, field
  Public Property Let Item(x)
    got = TypeName(x)
  End Property
End Class
Dim keep, ans, task
Set keep = New Keeper
Set ans = New Answer
keep.Item = ans
keep.field = ans
WScript.Echo "Property Let receives the object:", keep.got, "a field takes its value:", TypeName(keep.field)
Class Runner
  Public Default Sub Run
    WScript.Echo "an object as a statement calls its default member"
  End Sub
End Class
Set task = New Runner
task
WScript.Echo "Const before its line:", Early, "and inside If False:", Hidden
Const Early = 5
If False Then
  Const Hidden = -6
End If
Class RegExp
  Public Pattern
End Class
Dim re
Set re = New RegExp
re.Pattern = "b+"
WScript.Echo "New RegExp is the built-in:", TypeName(re), re.Test("abbc")
WScript.Echo "+obj is the object:", +ans Is ans
